// Mode 13h as real pixels for terminals that show images: the picture's
// size in the terminal's pixels and the two image encodings (sixel, the
// kitty graphics protocol), each keeping its working buffers from one
// frame to the next.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct z_stream_s;

namespace hosts::terminal {

// The picture's size in an area of `area_w` x `area_h` pixels: 4:3, as
// large as fits, and a whole multiple of 320 wide where one fits.
struct PictureSize {
  int width = 0, height = 0;
};
PictureSize fit_picture(int area_w, int area_h);
// The same for a terminal that scales the image itself: exactly 4:3 and
// as large as fits, any multiple of 4 wide.
PictureSize fit_scaled_picture(int area_w, int area_h);

// Where a kitty image of `size` pixels goes on cells of `cell_w` x
// `cell_h`: the cells it covers and how far into the first one it starts,
// so that it ends at the last one's far edges and keeps its size exactly.
struct KittyPlacement {
  int columns = 0, rows = 0;
  int x_offset_px = 0, y_offset_px = 0;
};
KittyPlacement kitty_placement(PictureSize size, int cell_w, int cell_h);

// The row of the 320 x 400 dots of DAC indices (pc::render_indices) that
// row `y` of the picture scaled to `height` rows shows, nearest dot.
int picture_source_row(int y, int height);

class SixelEncoder {
 public:
  // Rows [first_row, end_row) of the picture of `dots` (320 x 400 DAC
  // indices) scaled to `size`, nearest dot, as a sixel image of that many
  // rows, with the palette's colours as its colour registers (only the
  // registers the rows use).  Dots are never left unset, so what was shown
  // there is covered.
  void encode(const std::vector<std::uint8_t>& dots, PictureSize size, int first_row, int end_row,
              const std::array<std::uint32_t, 256>& palette, std::string& out);

 private:
  void encode_band(const std::uint8_t* const rows[6], int count, std::string& out);

  int width_ = 0, columns_ = 0;     // the picture's width; the source columns it shows
  std::vector<int> source_column_;  // for each column shown: the source column
  std::vector<int> out_column_;  // for each column shown: its first picture column, and the width
  std::vector<std::uint8_t> bits_;    // per colour, per column shown: the band's sixel
  std::array<int, 256> lo_{}, hi_{};  // per colour: the first and last column it has in the band
  std::array<bool, 256> used_{}, in_band_{};
  std::string body_;
};

class KittyEncoder {
 public:
  KittyEncoder();
  ~KittyEncoder();
  KittyEncoder(const KittyEncoder&) = delete;
  KittyEncoder& operator=(const KittyEncoder&) = delete;

  // The picture of `dots` (320 x 400 DAC indices) as a 320 x 200 PNG with
  // `dac` as its palette, as the kitty graphics protocol's transmit-and-show
  // of image `id` at the cursor, placed as `where` (the terminal scales
  // it), in chunks.
  void encode(const std::vector<std::uint8_t>& dots, const std::array<std::uint32_t, 256>& dac,
              int id, KittyPlacement where, std::string& out);

 private:
  std::unique_ptr<z_stream_s> zs_;
  bool deflating_ = false;
  std::vector<std::uint8_t> rows_, png_;
};

// Deletes image `id` and its placements.
std::string kitty_delete(int id);

}  // namespace hosts::terminal
