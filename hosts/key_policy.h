// What a key on a PC keyboard means to the programs, for the hosts whose
// device reports physical keys (the window's SDL scancodes, the page's
// KeyboardEvent.code).  Each of those hosts keeps only its table from its
// device's codes to PC keys; the meaning is decided here, once:
//
// - Ctrl+C, Ctrl+Pause and Ctrl+ScrollLock are Ctrl+Break; Alt+Enter (either
//   Enter) asks for full screen.
// - The shift keys (Ctrl, Shift, Alt, the locks, Pause) queue nothing.
// - Esc, Enter, Backspace and Tab give the BIOS's characters (Shift+Tab 0);
//   either Enter is the main one.  The keypad's operators give their own
//   characters with their own scan codes, so that keypad minus and plus
//   stay told apart from - and +.
// - The grey keys and the function keys give (scan, 0), the grey ones
//   behind the prefix; so do the keypad's digit keys with NumLock off.
// - Left Alt + key gives the BIOS's (0, scan); Ctrl + letter the control
//   character.
// - Every other key types the layout's character, which the host's device
//   tells (a text event, KeyboardEvent.key), with this key's scan code.
#pragma once

#include <cstdint>
#include <optional>

#include "hosts/keystroke.h"

namespace hosts {

struct PcKey {
  std::uint8_t scan = 0;  // 0: no PC key
  bool extended = false;  // sent behind the 0xE0 prefix
  friend bool operator==(const PcKey&, const PcKey&) = default;
};

struct KeyModifiers {
  bool ctrl = false;
  bool alt = false;  // the left Alt key (AltGr types characters)
  bool shift = false;
  bool num_lock = true;
};

struct KeyMeaning {
  // The keystroke the key gives by itself, if any.
  std::optional<Keystroke> stroke;
  // No keystroke by itself: the key types the layout's character.
  bool types_character = false;
  // The key's character, where the device sends it as text too, is not
  // typed again (the keypad's operators, Alt and Ctrl combinations).
  bool eats_text = false;
};

KeyMeaning key_meaning(PcKey key, KeyModifiers mods);

}  // namespace hosts
