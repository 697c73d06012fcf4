// A keystroke as every host hands it on: a PC key with the character it
// types, or one of the two requests a keyboard makes of the host itself.
#pragma once

#include <cstdint>

namespace hosts {

struct Keystroke {
  enum class Kind { key, ctrl_break, toggle_fullscreen } kind = Kind::key;
  std::uint8_t scan = 0;   // set-1 make code (pc/scancodes.h)
  std::uint8_t ascii = 0;  // CP437 character, 0 for extended and Alt keys
  bool extended = false;   // behind the 0xE0 prefix (grey keys)
  friend bool operator==(const Keystroke&, const Keystroke&) = default;
};

}  // namespace hosts
