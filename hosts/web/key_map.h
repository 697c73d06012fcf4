// The browser's keyboard events as PC keystrokes.
//
// A key-down event carries both the physical key (KeyboardEvent.code, which
// gives the set-1 scan code, so that the keypad's minus and plus stay apart
// from - and +) and the layout's character (KeyboardEvent.key, which gives
// the CP437 character).  Keys without a character (Esc, Enter, Backspace,
// Tab, the grey cursor keys, function keys) take the BIOS's codes for them;
// left Alt + key gives (0, scan); Ctrl+C, Ctrl+Pause and Ctrl+ScrollLock are
// Ctrl+Break; Alt+Enter and F11 toggle full screen.  Keys the browser needs
// for itself (reload, developer tools, closing the tab, shift keys) are left
// to it.  Text from an input method or the on-screen text field arrives as
// text and becomes keystrokes character by character.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace hosts::web {

struct WebKey {
  enum class Kind { key, ctrl_break, toggle_fullscreen } kind = Kind::key;
  std::uint8_t scan = 0;
  std::uint8_t ascii = 0;
  bool extended = false;
  friend bool operator==(const WebKey&, const WebKey&) = default;
};

struct Modifiers {
  bool ctrl = false;
  bool alt = false;  // the left Alt key (AltGr types characters)
  bool shift = false;
  bool num_lock = true;
};

// The keystrokes for one key-down event (empty when the key is the
// browser's or a shift key).  The page keeps the event from the browser
// exactly when this is not empty.
std::vector<WebKey> map_key(std::string_view code, std::string_view key, Modifiers mods);

// The keystrokes for typed UTF-8 text: each character CP437 has, with the
// US-layout key that types it; characters CP437 lacks are dropped.
std::vector<WebKey> map_text(std::string_view utf8);

}  // namespace hosts::web
