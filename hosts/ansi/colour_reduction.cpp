/*
 * Reduces 24-bit RGB values to palette numbers by weighted squared distance, and to light or dark
 * by a weighted sum. The functions keep no state. as_mono() decides through lit(), which in turn
 * scales luminance(), so all three share one measure of brightness.
 */
#include "hosts/ansi/colour_reduction.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>

#include "pc/text_attr.h"

namespace hosts::ansi {

namespace {

int dist2(std::uint32_t a, std::uint32_t b) {
  const int dr = static_cast<int>(a >> 16 & 255) - static_cast<int>(b >> 16 & 255);
  const int dg = static_cast<int>(a >> 8 & 255) - static_cast<int>(b >> 8 & 255);
  const int db = static_cast<int>(a & 255) - static_cast<int>(b & 255);
  return dr * dr * 2 + dg * dg * 4 + db * db * 3;
}

}  // namespace

int nearest_256(std::uint32_t rgb) {
  static constexpr std::array<int, 6> level{0, 95, 135, 175, 215, 255};
  auto to_level = [](int v) {
    int best = 0;
    for (int i = 1; i < 6; ++i)
      if (std::abs(level[i] - v) < std::abs(level[best] - v)) best = i;
    return best;
  };
  const int r = to_level(rgb >> 16 & 255), g = to_level(rgb >> 8 & 255), b = to_level(rgb & 255);
  const int cube = 16 + 36 * r + 6 * g + b;
  const std::uint32_t cube_rgb =
      static_cast<std::uint32_t>(level[r] << 16 | level[g] << 8 | level[b]);
  const int grey_v = static_cast<int>(((rgb >> 16 & 255) + (rgb >> 8 & 255) + (rgb & 255)) / 3);
  // Rounds to the nearest step of the grey ramp 8, 18 .. 238. For 0x808080 grey_v is 128, gi 12
  // and gl 128, an exact match, so the result is 244 and not cube entry 102.
  const int gi = std::clamp((grey_v - 8 + 5) / 10, 0, 23);
  const int gl = 8 + 10 * gi;
  const std::uint32_t grey_rgb = static_cast<std::uint32_t>(gl << 16 | gl << 8 | gl);
  return dist2(rgb, grey_rgb) < dist2(rgb, cube_rgb) ? 232 + gi : cube;
}

int nearest_16(std::uint32_t rgb) {
  int best = 0, best_d = INT_MAX;
  for (int i = 0; i < 16; ++i) {
    const int d = dist2(rgb, pc::text_colours[static_cast<std::size_t>(i)]);
    if (d < best_d) best = i, best_d = d;
  }
  return best;
}

int luminance(std::uint32_t rgb) {
  return static_cast<int>(2 * (rgb >> 16 & 255) + 5 * (rgb >> 8 & 255) + (rgb & 255));
}

bool lit(std::uint32_t rgb) {
  // The weights add up to 8, so the quotient is 0..255. Pure red gives 510 / 8 = 63 and stays
  // dark; pure green gives 159 and is lit.
  return luminance(rgb) / 8 >= 64;
}

Cell as_mono(Cell c, bool graphics) {
  if (graphics) {
    static constexpr std::uint32_t glyphs[4] = {' ', 0x2584, 0x2580, 0x2588};
    static constexpr std::uint8_t bytes[4] = {' ', 0xDC, 0xDF, 0xDB};
    // Bit 1 is the upper half (fg), bit 0 the lower (bg): only fg lit gives 2, the upper half
    // block.
    const int halves = (lit(c.fg) ? 2 : 0) | (lit(c.bg) ? 1 : 0);
    c.glyph = glyphs[halves];
    c.cp437 = bytes[halves];
    c.fg = c.bg = 0;
  } else if (c.fg == c.bg) {
    c.glyph = ' ';
    c.cp437 = ' ';
  }
  return c;
}

}  // namespace hosts::ansi
