// .ADF (Artworx): a version byte (1), the EGA's 64-colour palette (64 x red,
// green, blue, 6 bits each), the 8 x 16 font (4096 bytes, bit 7 leftmost),
// then character and attribute per cell, 80 columns a row, as many rows as
// the file holds.  Text attribute colours 0-15 are palette entries 0-5, 20,
// 7 and 56-63, as the EGA's default attribute palette maps them; attribute
// bit 7 is a bright background (iCE colours), which the programs blink.
#include <algorithm>
#include <cstdint>

#include "art/error.h"
#include "art/formats.h"
#include "art/vga_look.h"

namespace artfmt {
namespace {

constexpr std::size_t palette_at = 1, palette_bytes = 64 * 3;
constexpr std::size_t font_at = palette_at + palette_bytes, font_bytes = 4096;
constexpr std::size_t image_at = font_at + font_bytes;
constexpr int ega_entry[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

}  // namespace

ArtFile read_adf(std::string_view bytes, const std::string& file, RowRange rows) {
  const SauceSplit split = split_sauce(bytes);
  ArtFile out;
  if (split.sauce) out.info = info_from(*split.sauce);
  const std::string_view data = bytes.substr(0, split.data_size);
  if (data.size() < image_at)
    throw ArtError(file, std::string("truncated: the file ends in the ") +
                             (data.size() < font_at ? "palette" : "font") + " (byte " +
                             std::to_string(data.size()) + ")");
  std::string palette;
  for (int entry : ega_entry)
    palette += data.substr(palette_at + static_cast<std::size_t>(entry) * 3, 3);
  for (char& c : palette) c = static_cast<char>(c & 0x3F);
  if (palette != vga_text_palette())
    out.warnings.push_back(file +
                           ": the palette differs from the VGA's text colours; the screen keeps "
                           "only the attribute numbers");
  if (data.substr(font_at, font_bytes) != vga_font())
    out.warnings.push_back(file +
                           ": the font differs from the VGA's; the programs show the VGA font");
  const std::size_t image = data.size() - image_at;
  if (image < pc::text_page_bytes)
    throw ArtError(file, "truncated: " + std::to_string(image) +
                             " bytes of cells, a screen has 4000 (80 x 25 cells)");
  const std::size_t piece_rows = image / pc::text_row_bytes;
  if (image % pc::text_row_bytes != 0)
    throw ArtError(file, "the art has " + std::to_string(image) +
                             " bytes of cells; a row of 80 cells has 160");
  if (piece_rows > static_cast<std::size_t>(max_piece_rows))
    throw ArtError(file, "the art has " + std::to_string(piece_rows) + " rows; at most " +
                             std::to_string(max_piece_rows) + " are read");
  Piece piece;
  piece.assign(reinterpret_cast<const std::uint8_t*>(data.data() + image_at),
               static_cast<int>(piece_rows));
  out.cells = screen_of(piece, rows, file);
  // Artworx art has bright backgrounds, never blinking.
  warn_ice_colours(out.cells, file, out.warnings);
  return out;
}

}  // namespace artfmt
