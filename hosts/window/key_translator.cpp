/*
 * Turns a key-down either into a keystroke at once or into a remembered scan code that the
 * following text event completes. The two methods share that pending scan code and a swallow mark,
 * which makes text drop the character of a key already handled. Events must therefore come in
 * order, a key before its text, and either mark counts for only 100 ms.
 */
#include "hosts/window/key_translator.h"

#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_scancode.h>

#include "hosts/window/scancodes.h"
#include "pc/cp437.h"
#include "pc/keyboard.h"
#include "pc/scancodes.h"

namespace hosts::window {

namespace {
constexpr std::uint32_t pairing_window_ms = 100;

// SDL numbers the keypad digits 1 to 9 and then 0, so KP_1 to KP_0 is one unbroken range.
bool is_keypad_digit(int sc) {
  return (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_0) || sc == SDL_SCANCODE_KP_PERIOD;
}
}  // namespace

void KeyTranslator::key_down(int sc, int mod, std::uint32_t ms, std::vector<KeyOut>& out) {
  const bool ctrl = mod & KMOD_CTRL;
  const bool alt = mod & KMOD_LALT;
  const bool shift = mod & KMOD_SHIFT;
  auto emit = [&out](std::uint8_t scan, std::uint8_t ascii, bool ext = false) {
    out.push_back({KeyOut::Kind::key, scan, ascii, ext});
  };
  auto swallow_text = [&] {
    swallow_ = true;
    swallow_ms_ = ms;
  };

  // This comes before the table and the switch, where Pause and ScrollLock would queue nothing and
  // Ctrl+C would become character 3.
  if (ctrl && (sc == SDL_SCANCODE_PAUSE || sc == SDL_SCANCODE_SCROLLLOCK || sc == SDL_SCANCODE_C)) {
    out.push_back({KeyOut::Kind::ctrl_break, 0, 0, false});
    swallow_text();
    return;
  }
  if (alt && (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER)) {
    out.push_back({KeyOut::Kind::toggle_fullscreen, 0, 0, false});
    return;
  }
  const PcScan pc = pc_scan_for(sc);
  if (pc.code == 0) return;
  switch (sc) {
    case SDL_SCANCODE_ESCAPE:
      emit(pc.code, 27);
      return;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      emit(pc::scan::enter, 13);
      return;
    case SDL_SCANCODE_BACKSPACE:
      emit(pc.code, 8);
      return;
    case SDL_SCANCODE_TAB:
      emit(pc.code, shift ? 0 : 9);
      return;
    case SDL_SCANCODE_KP_MINUS:
      emit(pc.code, '-');
      swallow_text();
      return;
    case SDL_SCANCODE_KP_PLUS:
      emit(pc.code, '+');
      swallow_text();
      return;
    case SDL_SCANCODE_KP_MULTIPLY:
      emit(pc.code, '*');
      swallow_text();
      return;
    case SDL_SCANCODE_KP_DIVIDE:
      emit(pc.code, '/', true);
      swallow_text();
      return;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_CAPSLOCK:
    case SDL_SCANCODE_NUMLOCKCLEAR:
    case SDL_SCANCODE_SCROLLLOCK:
      return;  // shift keys queue nothing
    default:
      break;
  }
  if (pc.extended || (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)) {
    emit(pc.code, 0, pc.extended);
    return;
  }
  // With NumLock on, the key falls through and waits for its text like a printable key.
  if (is_keypad_digit(sc) && !(mod & KMOD_NUM)) {
    emit(pc.code, 0);  // the keypad's cursor keys with NumLock off
    return;
  }
  if (alt) {
    emit(pc.code, 0);  // Alt+key
    swallow_text();
    return;
  }
  if (ctrl && sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
    // Ctrl+A gives 1 and Ctrl+Z gives 26.
    emit(pc.code, static_cast<std::uint8_t>(sc - SDL_SCANCODE_A + 1));
    swallow_text();
    return;
  }
  // A printable key: its character comes with the text event.
  pending_scan_ = pc.code;
  pending_ms_ = ms;
}

void KeyTranslator::text(std::string_view utf8, std::uint32_t ms, std::vector<KeyOut>& out) {
  if (swallow_) {
    // The first text event uses up the mark even when it comes too late: text 40 ms after the key
    // is dropped, text 150 ms after it goes through.
    swallow_ = false;
    if (ms - swallow_ms_ <= pairing_window_ms) return;
  }
  const auto cp437 = pc::cp437::from_utf8(utf8, '\0');
  if (!cp437) return;
  for (char ch : *cp437) {
    const auto c = static_cast<std::uint8_t>(ch);
    if (c == 0) continue;  // not in CP437
    std::uint8_t scan = pc::scan_code_for_char(c);
    // The pressed key's own scan code replaces the one looked up by character, but only for the
    // first character; the rest of a longer text keeps the lookup.
    if (pending_scan_ && ms - pending_ms_ <= pairing_window_ms) scan = pending_scan_;
    pending_scan_ = 0;
    out.push_back({KeyOut::Kind::key, scan, c, false});
  }
}

}  // namespace hosts::window
