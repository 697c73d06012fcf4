// What a text cell's attribute byte means on the VGA, the 16 text colours
// of the mode-3 palette, the order ANSI terminals number the colours in, and
// the SGR sequence that sets an attribute's colours on such a terminal.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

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

// The SGR sequence (ESC [ ... m) with the fewest parameters that turns the
// colours of attribute `from` into those of `to` in the dialect of ANSI art
// and BBS terminals: eight colours, bold for a bright foreground, blink for
// bit 7, a reset (0) only where bold or blink must go off; "" when nothing
// changes.  After a reset a terminal shows light grey on black; with
// `colours_after_reset` both colours are sent all the same, for a terminal
// whose own default colours are not known.  No `from`: the colours in force
// are not known, and the sequence starts with a reset.
inline std::string sgr_change(std::optional<std::uint8_t> from, std::uint8_t to,
                              bool colours_after_reset = false) {
  std::string s;
  auto part = [&s](int v) {
    s += s.empty() ? "\x1b[" : ";";
    s += std::to_string(v);
  };
  const bool reset = !from || ((*from & 0x08) && !(to & 0x08)) || ((*from & 0x80) && !(to & 0x80));
  const std::uint8_t was = reset ? 0x07 : *from;
  const bool both = reset && colours_after_reset;
  if (reset) part(0);
  if ((to & 0x08) && !(was & 0x08)) part(1);
  if ((to & 0x80) && !(was & 0x80)) part(5);
  if (both || (to & 7) != (was & 7)) part(30 + ansi_colour(to));
  if (both || ((to >> 4) & 7) != ((was >> 4) & 7)) part(40 + ansi_colour(to >> 4));
  if (!s.empty()) s += 'm';
  return s;
}

}  // namespace pc
