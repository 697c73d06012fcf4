// The PC keyboard's set-1 scan codes (US layout), the one table of them.
//
// A key sends its make code when pressed and the make code with bit 7 set
// when released; the keys of the extended block (the grey cursor keys,
// Insert, Delete, Home, End, Page Up/Down, the right Ctrl and Alt, keypad
// Enter and /) send the prefix byte 0xE0 before each.  The grey cursor keys
// share their make codes with the keypad keys in the same place.
#pragma once

#include <array>
#include <cstdint>

namespace pc {
namespace scan {

inline constexpr std::uint8_t extended_prefix = 0xE0;
inline constexpr std::uint8_t release_bit = 0x80;
constexpr std::uint8_t released(std::uint8_t make) {
  return static_cast<std::uint8_t>(make | release_bit);
}

// The main block, row by row.
inline constexpr std::uint8_t esc = 0x01;
inline constexpr std::uint8_t minus = 0x0C, equals = 0x0D, backspace = 0x0E, tab = 0x0F;
inline constexpr std::uint8_t left_bracket = 0x1A, right_bracket = 0x1B, enter = 0x1C;
inline constexpr std::uint8_t ctrl = 0x1D;
inline constexpr std::uint8_t semicolon = 0x27, apostrophe = 0x28, grave = 0x29;
inline constexpr std::uint8_t left_shift = 0x2A, backslash = 0x2B;
inline constexpr std::uint8_t comma = 0x33, period = 0x34, slash = 0x35, right_shift = 0x36;
inline constexpr std::uint8_t alt = 0x38, space = 0x39, caps_lock = 0x3A;
inline constexpr std::uint8_t non_us_backslash = 0x56;  // the extra key beside the left Shift

// The letters a..z.
inline constexpr std::array<std::uint8_t, 26> letters = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
constexpr std::uint8_t letter(char lower_case) {
  return letters[static_cast<std::size_t>(lower_case - 'a')];
}
// The digit keys of the top row, 1..9 then 0.
constexpr std::uint8_t digit(int d) {
  return static_cast<std::uint8_t>(d == 0 ? 0x0B : 0x01 + d);
}
// F1..F10 in a row, F11 and F12 apart.
constexpr std::uint8_t function_key(int n) {
  return static_cast<std::uint8_t>(n <= 10 ? 0x3A + n : 0x57 + (n - 11));
}

// The keypad; behind the prefix the same codes are the grey keys.
inline constexpr std::uint8_t kp_star = 0x37, num_lock = 0x45, scroll_lock = 0x46;
inline constexpr std::uint8_t home = 0x47, up = 0x48, page_up = 0x49, kp_minus = 0x4A;
inline constexpr std::uint8_t left = 0x4B, kp_5 = 0x4C, right = 0x4D, kp_plus = 0x4E;
inline constexpr std::uint8_t end = 0x4F, down = 0x50, page_down = 0x51;
inline constexpr std::uint8_t insert = 0x52, del = 0x53;
// The keypad's digit keys 0..9, by digit.
inline constexpr std::array<std::uint8_t, 10> keypad_digits = {
    insert, end, down, page_down, left, kp_5, right, home, up, page_up};
// Behind the prefix, Scroll Lock's code is Ctrl+Break.
inline constexpr std::uint8_t ctrl_break = scroll_lock;

}  // namespace scan

// A key typed whole: its make code, the character it gives (CP437, 0 for
// none) and whether it comes behind the extended prefix.
struct KeyPress {
  std::uint8_t scan = 0;
  std::uint8_t ascii = 0;
  bool extended = false;
};

// The keys the programs and their scripts name.
namespace keypress {
inline constexpr KeyPress enter{scan::enter, 13}, esc{scan::esc, 27}, space{scan::space, ' '};
inline constexpr KeyPress tab{scan::tab, 9}, backspace{scan::backspace, 8};
inline constexpr KeyPress up{scan::up, 0, true}, down{scan::down, 0, true};
inline constexpr KeyPress left{scan::left, 0, true}, right{scan::right, 0, true};
inline constexpr KeyPress home{scan::home, 0, true}, end{scan::end, 0, true};
inline constexpr KeyPress del{scan::del, 0, true};
inline constexpr KeyPress alt_d{scan::letter('d'), 0};  // the BIOS gives Alt+key as (0, scan)
inline constexpr KeyPress kp_minus{scan::kp_minus, '-'}, kp_plus{scan::kp_plus, '+'};
}  // namespace keypress

}  // namespace pc
