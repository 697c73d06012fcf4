/*
 * Looks up the PC set-1 scan code of an SDL scancode in a table indexed by that scancode. The
 * table is filled once and only read afterwards; a key not listed, or a number outside the table,
 * gives code 0.
 */
#include "hosts/window/scancodes.h"

#include <SDL2/SDL_scancode.h>

#include <array>

namespace hosts::window {

PcScan pc_scan_for(int sc) {
  // Built by the lambda on the first call; the language makes that initialisation safe between
  // threads. The braces zero the entries first, so a scancode with no set() below stays "no PC
  // key".
  static const std::array<PcScan, SDL_NUM_SCANCODES> table = [] {
    std::array<PcScan, SDL_NUM_SCANCODES> t{};
    auto set = [&t](int sdl, std::uint8_t code, bool ext = false) { t[sdl] = {code, ext}; };
    // In alphabetical order, as SDL numbers its letters, while the codes follow the rows of the
    // keyboard: C is index 2, so 0x2E.
    static constexpr std::uint8_t letters[26] = {
        0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
        0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    for (int i = 0; i < 26; ++i) set(SDL_SCANCODE_A + i, letters[i]);
    // Keys 1 to 9 take 0x02 to 0x0A.
    for (int i = 0; i < 9; ++i) set(SDL_SCANCODE_1 + i, static_cast<std::uint8_t>(0x02 + i));
    set(SDL_SCANCODE_0, 0x0B);
    set(SDL_SCANCODE_RETURN, 0x1C);
    set(SDL_SCANCODE_ESCAPE, 0x01);
    set(SDL_SCANCODE_BACKSPACE, 0x0E);
    set(SDL_SCANCODE_TAB, 0x0F);
    set(SDL_SCANCODE_SPACE, 0x39);
    set(SDL_SCANCODE_MINUS, 0x0C);
    set(SDL_SCANCODE_EQUALS, 0x0D);
    set(SDL_SCANCODE_LEFTBRACKET, 0x1A);
    set(SDL_SCANCODE_RIGHTBRACKET, 0x1B);
    set(SDL_SCANCODE_BACKSLASH, 0x2B);
    set(SDL_SCANCODE_NONUSHASH, 0x2B);
    set(SDL_SCANCODE_SEMICOLON, 0x27);
    set(SDL_SCANCODE_APOSTROPHE, 0x28);
    set(SDL_SCANCODE_GRAVE, 0x29);
    set(SDL_SCANCODE_COMMA, 0x33);
    set(SDL_SCANCODE_PERIOD, 0x34);
    set(SDL_SCANCODE_SLASH, 0x35);
    set(SDL_SCANCODE_CAPSLOCK, 0x3A);
    // F1 to F10 run from 0x3B to 0x44; F11 and F12 lie outside that run and are set singly.
    for (int i = 0; i < 10; ++i) set(SDL_SCANCODE_F1 + i, static_cast<std::uint8_t>(0x3B + i));
    set(SDL_SCANCODE_F11, 0x57);
    set(SDL_SCANCODE_F12, 0x58);
    set(SDL_SCANCODE_SCROLLLOCK, 0x46);
    set(SDL_SCANCODE_INSERT, 0x52, true);
    set(SDL_SCANCODE_HOME, 0x47, true);
    set(SDL_SCANCODE_PAGEUP, 0x49, true);
    set(SDL_SCANCODE_DELETE, 0x53, true);
    set(SDL_SCANCODE_END, 0x4F, true);
    set(SDL_SCANCODE_PAGEDOWN, 0x51, true);
    set(SDL_SCANCODE_RIGHT, 0x4D, true);
    set(SDL_SCANCODE_LEFT, 0x4B, true);
    set(SDL_SCANCODE_DOWN, 0x50, true);
    set(SDL_SCANCODE_UP, 0x48, true);
    set(SDL_SCANCODE_NUMLOCKCLEAR, 0x45);
    set(SDL_SCANCODE_KP_DIVIDE, 0x35, true);
    set(SDL_SCANCODE_KP_MULTIPLY, 0x37);
    set(SDL_SCANCODE_KP_MINUS, 0x4A);
    set(SDL_SCANCODE_KP_PLUS, 0x4E);
    set(SDL_SCANCODE_KP_ENTER, 0x1C, true);
    // Indexed by the digit on the key. Apart from 5, these are the codes of the navigation keys
    // above without the prefix: keypad 7 and Home are both 0x47, and only `extended` tells them
    // apart.
    static constexpr std::uint8_t keypad[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B,
                                                0x4C, 0x4D, 0x47, 0x48, 0x49};
    set(SDL_SCANCODE_KP_0, keypad[0]);
    // SDL numbers the keypad from 1 to 9 with 0 after them, hence the shift by one: i = 6 is
    // keypad 7.
    for (int i = 0; i < 9; ++i) set(SDL_SCANCODE_KP_1 + i, keypad[i + 1]);
    set(SDL_SCANCODE_KP_PERIOD, 0x53);
    set(SDL_SCANCODE_NONUSBACKSLASH, 0x56);
    set(SDL_SCANCODE_LCTRL, 0x1D);
    set(SDL_SCANCODE_LSHIFT, 0x2A);
    set(SDL_SCANCODE_LALT, 0x38);
    set(SDL_SCANCODE_RCTRL, 0x1D, true);
    set(SDL_SCANCODE_RSHIFT, 0x36);
    set(SDL_SCANCODE_RALT, 0x38, true);
    return t;
  }();
  // The range is checked before the table is indexed, negative numbers included.
  return sc >= 0 && sc < SDL_NUM_SCANCODES ? table[sc] : PcScan{};
}

}  // namespace hosts::window
