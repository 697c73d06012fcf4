// Mode 13h as real pixels for terminals that show images: the picture's
// size in the terminal's pixels, the DAC indices scaled to it, and the two
// image encodings (sixel, the kitty graphics protocol).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace hosts::terminal {

// The picture's size in an area of `area_w` x `area_h` pixels: 4:3, as
// large as fits, and a whole multiple of 320 wide where one fits.
struct PictureSize {
  int width = 0, height = 0;
};
PictureSize fit_picture(int area_w, int area_h);

// The 320 x 400 dots of DAC indices (pc::render_indices) scaled to
// `width` x `height`, nearest dot, row by row.
void scale_indices(const std::vector<std::uint8_t>& dots, int width, int height,
                   std::vector<std::uint8_t>& out);

// Rows [first_row, end_row) of an indexed image as a sixel image of that
// many rows, with the palette's colours as its colour registers when
// `with_palette` (only the registers the rows use).  Dots are never left
// unset, so what was shown there is covered.
void encode_sixel(const std::vector<std::uint8_t>& image, int width, int first_row, int end_row,
                  const std::array<std::uint32_t, 256>& palette, std::string& out);

// An RGB image as the kitty graphics protocol's transmit-and-show of image
// `id`, shown over `columns` x `rows` cells at the cursor: deflated (o=z),
// in chunks.
void encode_kitty(const std::vector<std::uint32_t>& rgb, int width, int height, int id, int columns,
                  int rows, std::string& out);
// The 256 DAC entries as the monitor shows them (0xRRGGBB).
std::array<std::uint32_t, 256> dac_colours(const std::array<std::uint8_t, 768>& dac);
// The picture of `dots` (320 x 400 DAC indices) as a 320 x 200 RGB image
// through `dac`, sent as kitty image `id` over `columns` x `rows` cells.
void encode_kitty_frame(const std::vector<std::uint8_t>& dots,
                        const std::array<std::uint32_t, 256>& dac, int id, int columns, int rows,
                        std::string& out);
// Deletes image `id` and its placements.
std::string kitty_delete(int id);

}  // namespace hosts::terminal
