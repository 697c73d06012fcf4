// The default DAC palettes that the video BIOS loads on a mode set.
//
// Mode 3: entries 0..63 hold the 64 colours of the EGA, one per value of the
// 6-bit rgbRGB code (bits 0..2 blue, green, red at two thirds, 42; bits 3..5
// blue, green, red at one third, 21); entries 64..255 are black.
//
// Mode 13h: entries 0..15 the 16 CGA colours, 16..31 a grey scale, 32..247
// nine ramps of 24 hues (three intensities, each at three saturations), and
// 248..255 black.  Each ramp walks the colour circle blue, magenta, red,
// yellow, green, cyan and back towards blue, using a high and a low level and
// three levels between them.
#include <array>

#include "pc/vga.h"

namespace pc {

namespace {

void put(Palette& p, int entry, int r, int g, int b) {
  p[static_cast<std::size_t>(entry * 3)] = static_cast<std::uint8_t>(r);
  p[static_cast<std::size_t>(entry * 3 + 1)] = static_cast<std::uint8_t>(g);
  p[static_cast<std::size_t>(entry * 3 + 2)] = static_cast<std::uint8_t>(b);
}

Palette make_text_palette() {
  Palette p{};
  for (int code = 0; code < 64; ++code) {
    auto level = [code](int primary_bit, int secondary_bit) {
      return ((code >> primary_bit) & 1) * 42 + ((code >> secondary_bit) & 1) * 21;
    };
    put(p, code, level(2, 5), level(1, 4), level(0, 3));
  }
  return p;
}

struct Ramp {
  int low, mid1, mid2, mid3, high;
};

// Intensity high to low, saturation high to low.
constexpr std::array<Ramp, 9> ramps = {{
    {0x00, 0x10, 0x1F, 0x2F, 0x3F},
    {0x1F, 0x27, 0x2F, 0x37, 0x3F},
    {0x2D, 0x31, 0x36, 0x3A, 0x3F},
    {0x00, 0x07, 0x0E, 0x15, 0x1C},
    {0x0E, 0x11, 0x15, 0x18, 0x1C},
    {0x14, 0x16, 0x18, 0x1A, 0x1C},
    {0x00, 0x04, 0x08, 0x0C, 0x10},
    {0x08, 0x0A, 0x0C, 0x0E, 0x10},
    {0x0B, 0x0C, 0x0D, 0x0F, 0x10},
}};

Palette make_graphics_palette() {
  Palette p{};
  const Palette& text = default_text_palette();
  // The CGA colours are the EGA codes the attribute controller uses for 0..15.
  constexpr std::array<int, 16> cga = {0,    1,    2,    3,    4,    5,    0x14, 7,
                                       0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
  for (int i = 0; i < 16; ++i) {
    const auto c = static_cast<std::size_t>(cga[static_cast<std::size_t>(i)] * 3);
    put(p, i, text[c], text[c + 1], text[c + 2]);
  }
  constexpr std::array<int, 16> greys = {0x00, 0x05, 0x08, 0x0B, 0x0E, 0x11, 0x14, 0x18,
                                         0x1C, 0x20, 0x24, 0x28, 0x2D, 0x32, 0x38, 0x3F};
  for (int i = 0; i < 16; ++i)
    put(p, 16 + i, greys[static_cast<std::size_t>(i)], greys[static_cast<std::size_t>(i)],
        greys[static_cast<std::size_t>(i)]);

  int entry = 32;
  for (const Ramp& r : ramps) {
    // The rising and falling component levels of one sixth of the circle.
    const std::array<int, 4> up = {r.low, r.mid1, r.mid2, r.mid3};
    const std::array<int, 4> down = {r.high, r.mid3, r.mid2, r.mid1};
    for (int i = 0; i < 4; ++i) put(p, entry++, up[i], r.low, r.high);    // blue -> magenta
    for (int i = 0; i < 4; ++i) put(p, entry++, r.high, r.low, down[i]);  // magenta -> red
    for (int i = 0; i < 4; ++i) put(p, entry++, r.high, up[i], r.low);    // red -> yellow
    for (int i = 0; i < 4; ++i) put(p, entry++, down[i], r.high, r.low);  // yellow -> green
    for (int i = 0; i < 4; ++i) put(p, entry++, r.low, r.high, up[i]);    // green -> cyan
    for (int i = 0; i < 4; ++i) put(p, entry++, r.low, down[i], r.high);  // cyan -> blue
  }
  return p;  // 248..255 stay black
}

}  // namespace

const Palette& default_text_palette() {
  static const Palette p = make_text_palette();
  return p;
}

const Palette& default_graphics_palette() {
  static const Palette p = make_graphics_palette();
  return p;
}

}  // namespace pc
