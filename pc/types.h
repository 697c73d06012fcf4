// Small shared types of the emulated PC: key codes, text attributes, screen
// positions and the text screen image.
#pragma once

#include <array>
#include <cstdint>

#include "pc/scancodes.h"

namespace pc {

// A key as the interview programs see it: an ordinary key gives its character
// code (1..255); an extended key, which the console delivers as 0 followed by
// its scan code, gives the negative of the scan code.
using KeyCode = std::int16_t;

namespace key {
inline constexpr KeyCode backspace = 8;
inline constexpr KeyCode enter = 13;
inline constexpr KeyCode esc = 27;
inline constexpr KeyCode space = 32;
constexpr KeyCode extended(std::uint8_t scan_code) {
  return static_cast<KeyCode>(-scan_code);
}
inline constexpr KeyCode alt_d = extended(scan::letter('d'));
inline constexpr KeyCode home = extended(scan::home);
inline constexpr KeyCode up = extended(scan::up);
inline constexpr KeyCode left = extended(scan::left);
inline constexpr KeyCode right = extended(scan::right);
inline constexpr KeyCode end = extended(scan::end);
inline constexpr KeyCode down = extended(scan::down);
inline constexpr KeyCode del = extended(scan::del);
}  // namespace key

// Text attributes the programs use (foreground | background << 4 | blink << 7).
namespace attr {
inline constexpr std::uint8_t blue = 1;
inline constexpr std::uint8_t light_grey = 7;
inline constexpr std::uint8_t dark_grey = 8;
inline constexpr std::uint8_t light_blue = 9;
inline constexpr std::uint8_t white = 15;
}  // namespace attr

inline constexpr int text_columns = 80;
inline constexpr int text_rows = 25;
inline constexpr int text_row_bytes = text_columns * 2;
inline constexpr int text_page_bytes = text_row_bytes * text_rows;  // 4000

// 80 x 25 cells of (character, attribute), row by row: the layout of the
// colour text page at B800:0000.
using TextScreen = std::array<std::uint8_t, text_page_bytes>;

// 256 entries of red, green, blue, each 0..63, in DAC order.
using Palette = std::array<std::uint8_t, 768>;

}  // namespace pc
