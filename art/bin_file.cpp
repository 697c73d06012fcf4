// .BIN: the text page as it stands in video memory, character and attribute
// byte per cell, row by row, 160 bytes a row; nothing says the width but a
// SAUCE record (file type = width / 2).
#include <algorithm>

#include "art/error.h"
#include "art/formats.h"

namespace artfmt {

ArtFile read_bin(std::string_view bytes, const std::string& file) {
  const SauceSplit split = split_sauce(bytes);
  ArtFile out;
  if (split.sauce) {
    const Sauce& s = *split.sauce;
    // The file type holds half the width, so 80 columns are stored as 40, and a stored 80 would
    // mean 160. Zero is accepted as a width not given, and records of other data types are not
    // checked for width.
    if (s.data_type == sauce::binary_text && s.file_type != 0 &&
        s.file_type != pc::text_columns / 2)
      throw ArtError(file, "the SAUCE record gives a width of " + std::to_string(s.file_type * 2) +
                               " columns; a screen is 80 columns wide");
    if (s.flags & sauce::flag_ice_colours)
      out.warnings.push_back(file +
                             ": the art uses iCE colours (bright backgrounds); the programs show "
                             "attribute bit 7 as blinking");
    out.info = info_from(s);
  }
  // Cells are counted without the SAUCE trailer, so a 4000-byte page is accepted with or without a
  // record.
  const std::size_t size = split.data_size;
  if (size < pc::text_page_bytes)
    throw ArtError(file, "truncated: " + std::to_string(size) +
                             " bytes of cells, a screen has 4000 (80 x 25 cells)");
  if (size > pc::text_page_bytes) {
    // Whole rows are reported as rows, other sizes as bytes: 8000 gives "50 rows", while 4100
    // leaves 100 over and gives "4100 bytes".
    const std::string rows = size % pc::text_row_bytes == 0
                                 ? std::to_string(size / pc::text_row_bytes) + " rows"
                                 : std::to_string(size) + " bytes";
    throw ArtError(file, "the art has " + rows + "; a screen is 80 x 25 cells (4000 bytes)");
  }
  std::copy_n(bytes.begin(), pc::text_page_bytes, out.cells.begin());
  return out;
}

std::string write_bin(const pc::TextScreen& cells, const ScreenInfo& info,
                      const std::string& date) {
  std::string out(cells.begin(), cells.end());
  Sauce s = sauce_for(info, date);
  s.file_size = pc::text_page_bytes;
  s.data_type = sauce::binary_text;
  s.file_type = pc::text_columns / 2;
  // The iCE bit stays clear, so read_bin gives no warning for a file written here and bit 7 keeps
  // its meaning of blinking.
  s.flags = sauce::flag_9_dot;
  s.font = "IBM VGA";
  return out + sauce_trailer(s);
}

}  // namespace artfmt
