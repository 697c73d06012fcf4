/*
 * Translates an SDL scancode to the PC key that the key policy works with, by one lookup in a
 * table filled on first use. The codes come by name from pc/scancodes.h, and this table adds which
 * SDL key has which code and whether it carries the prefix. KeyTranslator::key_down() starts from
 * this lookup.
 */
#include "hosts/window/sdl_keys.h"

#include <SDL2/SDL_scancode.h>

#include <array>

#include "pc/scancodes.h"

namespace hosts::window {

PcKey pc_key_for_sdl(int sc) {
  // A static local, so the lambda runs once, on the first call, and later calls only read.
  // Scancodes that no set() names keep the default PcKey, the same value an out-of-range number
  // gets.
  static const std::array<PcKey, SDL_NUM_SCANCODES> table = [] {
    std::array<PcKey, SDL_NUM_SCANCODES> t{};
    // `ext` marks a key sent behind the prefix. It has to be right where two keys share a code:
    // Enter and keypad Enter, slash and keypad divide, left and right Ctrl differ in nothing else
    // here.
    auto set = [&t](int sdl, std::uint8_t code, bool ext = false) { t[sdl] = {code, ext}; };
    namespace scan = pc::scan;
    // scan::letters must be in alphabetical order, since SDL numbers A to Z without a gap.
    for (int i = 0; i < 26; ++i) set(SDL_SCANCODE_A + i, scan::letters[i]);
    // SDL puts 0 after 9, so the loop covers digits 1 to 9 (i = 0 is digit 1) and 0 is set by
    // itself.
    for (int i = 0; i < 9; ++i) set(SDL_SCANCODE_1 + i, scan::digit(i + 1));
    set(SDL_SCANCODE_0, scan::digit(0));
    set(SDL_SCANCODE_RETURN, scan::enter);
    set(SDL_SCANCODE_ESCAPE, scan::esc);
    set(SDL_SCANCODE_BACKSPACE, scan::backspace);
    set(SDL_SCANCODE_TAB, scan::tab);
    set(SDL_SCANCODE_SPACE, scan::space);
    set(SDL_SCANCODE_MINUS, scan::minus);
    set(SDL_SCANCODE_EQUALS, scan::equals);
    set(SDL_SCANCODE_LEFTBRACKET, scan::left_bracket);
    set(SDL_SCANCODE_RIGHTBRACKET, scan::right_bracket);
    set(SDL_SCANCODE_BACKSLASH, scan::backslash);
    set(SDL_SCANCODE_NONUSHASH, scan::backslash);
    set(SDL_SCANCODE_SEMICOLON, scan::semicolon);
    set(SDL_SCANCODE_APOSTROPHE, scan::apostrophe);
    set(SDL_SCANCODE_GRAVE, scan::grave);
    set(SDL_SCANCODE_COMMA, scan::comma);
    set(SDL_SCANCODE_PERIOD, scan::period);
    set(SDL_SCANCODE_SLASH, scan::slash);
    set(SDL_SCANCODE_CAPSLOCK, scan::caps_lock);
    // function_key() counts from 1, so i = 9 is F10.
    for (int i = 0; i < 10; ++i) set(SDL_SCANCODE_F1 + i, scan::function_key(i + 1));
    set(SDL_SCANCODE_F11, scan::function_key(11));
    set(SDL_SCANCODE_F12, scan::function_key(12));
    set(SDL_SCANCODE_SCROLLLOCK, scan::scroll_lock);
    set(SDL_SCANCODE_PAUSE, scan::num_lock, true);  // Pause: Num Lock's code behind the prefix
    set(SDL_SCANCODE_INSERT, scan::insert, true);
    set(SDL_SCANCODE_HOME, scan::home, true);
    set(SDL_SCANCODE_PAGEUP, scan::page_up, true);
    set(SDL_SCANCODE_DELETE, scan::del, true);
    set(SDL_SCANCODE_END, scan::end, true);
    set(SDL_SCANCODE_PAGEDOWN, scan::page_down, true);
    set(SDL_SCANCODE_RIGHT, scan::right, true);
    set(SDL_SCANCODE_LEFT, scan::left, true);
    set(SDL_SCANCODE_DOWN, scan::down, true);
    set(SDL_SCANCODE_UP, scan::up, true);
    set(SDL_SCANCODE_NUMLOCKCLEAR, scan::num_lock);
    set(SDL_SCANCODE_KP_DIVIDE, scan::slash, true);
    set(SDL_SCANCODE_KP_MULTIPLY, scan::kp_star);
    set(SDL_SCANCODE_KP_MINUS, scan::kp_minus);
    set(SDL_SCANCODE_KP_PLUS, scan::kp_plus);
    set(SDL_SCANCODE_KP_ENTER, scan::enter, true);
    set(SDL_SCANCODE_KP_0, scan::keypad_digits[0]);
    // keypad_digits is indexed by the digit itself: i = 0 sets keypad 1 from entry 1, and entry 0
    // was used just above.
    for (int i = 0; i < 9; ++i) set(SDL_SCANCODE_KP_1 + i, scan::keypad_digits[i + 1]);
    set(SDL_SCANCODE_KP_PERIOD, scan::del);
    set(SDL_SCANCODE_NONUSBACKSLASH, scan::non_us_backslash);
    set(SDL_SCANCODE_LCTRL, scan::ctrl);
    set(SDL_SCANCODE_LSHIFT, scan::left_shift);
    set(SDL_SCANCODE_LALT, scan::alt);
    set(SDL_SCANCODE_RCTRL, scan::ctrl, true);
    set(SDL_SCANCODE_RSHIFT, scan::right_shift);
    set(SDL_SCANCODE_RALT, scan::alt, true);
    return t;
  }();
  // A scancode below 0 or past the table must not reach the index.
  return sc >= 0 && sc < SDL_NUM_SCANCODES ? table[sc] : PcKey{};
}

}  // namespace hosts::window
