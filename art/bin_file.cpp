// .BIN: the text page as it stands in video memory, character and attribute
// byte per cell, row by row, 160 bytes a row; nothing says the width but a
// SAUCE record (file type = width / 2).  A file of more rows is a long piece.
#include <algorithm>

#include "art/error.h"
#include "art/formats.h"

namespace artfmt {

ArtFile read_bin(std::string_view bytes, const std::string& file, RowRange rows) {
  const SauceSplit split = split_sauce(bytes);
  ArtFile out;
  if (split.sauce) {
    const Sauce& s = *split.sauce;
    if (s.data_type == sauce::binary_text && s.file_type != 0 &&
        s.file_type != pc::text_columns / 2)
      throw ArtError(file, "the SAUCE record gives a width of " + std::to_string(s.file_type * 2) +
                               " columns; a screen is 80 columns wide");
    out.info = info_from(s);
    warn_sauce_font(s, file, out.warnings);
  }
  const std::size_t size = split.data_size;
  if (size < pc::text_page_bytes)
    throw ArtError(file, "truncated: " + std::to_string(size) +
                             " bytes of cells, a screen has 4000 (80 x 25 cells)");
  if (size % pc::text_row_bytes != 0)
    throw ArtError(file, "the art has " + std::to_string(size) +
                             " bytes; a row of 80 cells has 160, a screen 4000");
  const std::size_t piece_rows = size / pc::text_row_bytes;
  if (piece_rows > static_cast<std::size_t>(max_piece_rows))
    throw ArtError(file, "the art has " + std::to_string(piece_rows) + " rows; at most " +
                             std::to_string(max_piece_rows) + " are read");
  Piece piece;
  piece.assign(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<int>(piece_rows));
  out.cells = screen_of(piece, rows, file);
  if (split.sauce && (split.sauce->flags & sauce::flag_ice_colours))
    warn_ice_colours(out.cells, file, out.warnings);
  return out;
}

std::string write_bin(const pc::TextScreen& cells, const ScreenInfo& info,
                      const std::string& date) {
  std::string out(cells.begin(), cells.end());
  Sauce s = sauce_for(info, date);
  s.file_size = pc::text_page_bytes;
  s.data_type = sauce::binary_text;
  s.file_type = pc::text_columns / 2;
  s.font = "IBM VGA";
  return out + sauce_trailer(s);
}

}  // namespace artfmt
