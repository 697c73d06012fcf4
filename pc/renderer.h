// What the monitor shows: a pure function of the VGA state and a display
// frame number (70 frames a second), used by every host, the PNG snapshots
// and the tests.
//
// Text mode: 720 x 400, 9-dot by 16-line cells from the 8 x 16 ROM-style font;
// the ninth dot is blank except for characters 0xC0..0xDF, which repeat their
// eighth dot.  The cursor blinks every 8 frames, blinking characters every
// 16 (their off phase shows the background).  Mode 13h: 400 scan lines, each
// pixel row twice, with the start address and the line compare split
// applied; 320 pixels doubled to 640.  6-bit DAC values widen to 8 bits as
// (v * 255 + 31) / 63.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/vga.h"

namespace pc {

struct Frame {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, row by row
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

struct RenderOptions {
  bool eight_dot_cells = false;  // 640 x 400 text mode instead of 720 x 400
};

void render(const Vga& vga, std::uint64_t frame, Frame& out, RenderOptions options = {});
Frame render(const Vga& vga, std::uint64_t frame, RenderOptions options = {});

// The font: 256 glyphs of 16 rows, one byte a row, bit 7 leftmost.
const std::uint8_t* font8x16();

inline std::uint8_t widen6(std::uint8_t v) {
  return static_cast<std::uint8_t>((v * 255 + 31) / 63);
}

}  // namespace pc
