// What a text cell's attribute byte means on the VGA, the 16 text colours
// of the mode-3 palette, and the order ANSI terminals number the colours in.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

// An attribute byte as the VGA shows it: bits 0..3 are the foreground
// colour; with blinking enabled bit 7 blinks and bits 4..6 are the
// background, without it bits 4..7 are.
struct TextAttr {
  std::uint8_t fg = 7, bg = 0;
  bool blink = false;
};

constexpr TextAttr decode_attr(std::uint8_t attr, bool blink_enabled) {
  return {static_cast<std::uint8_t>(attr & 15),
          static_cast<std::uint8_t>(blink_enabled ? (attr >> 4) & 7 : attr >> 4),
          blink_enabled && (attr & 0x80) != 0};
}

// The 16 text colours as the mode-3 palette shows them (0xRRGGBB), by
// colour number: black, blue, green, cyan, red, magenta, brown, light grey,
// then their bright forms.
inline constexpr std::array<std::uint32_t, 16> text_colours{
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// ANSI numbers the eight colours red = 1, blue = 4; the PC blue = 1,
// red = 4.  Either way round it is the same swap of bits 0 and 2, of the
// colour's low three bits.
constexpr int ansi_colour(int pc_colour) {
  constexpr int swapped[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return swapped[pc_colour & 7];
}
constexpr int pc_colour(int ansi_colour_number) {
  return ansi_colour(ansi_colour_number);
}

}  // namespace pc
