// Turns SDL's key and text events into PC keystrokes.
//
// Keys without text (Esc, Enter, Backspace, Tab, the grey cursor keys,
// function keys) and the keypad's operators (so that keypad minus and plus
// stay told apart from - and +) become keystrokes on the key-down event;
// the text event SDL sends after a keypad operator is dropped.  Printable
// keys wait for SDL's text event, which carries the layout's character, and
// take the scan code of the key that produced it.  Left Alt + key gives the
// BIOS's (0, scan); Ctrl+C, Ctrl+Pause and Ctrl+ScrollLock are Ctrl+Break;
// Alt+Enter toggles full screen.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace hosts::window {

struct KeyOut {
  enum class Kind { key, ctrl_break, toggle_fullscreen } kind = Kind::key;
  std::uint8_t scan = 0;
  std::uint8_t ascii = 0;
  bool extended = false;
  friend bool operator==(const KeyOut&, const KeyOut&) = default;
};

class KeyTranslator {
 public:
  // `sdl_mod` is SDL's KMOD_* bits; `ms` the event's timestamp.
  void key_down(int sdl_scancode, int sdl_mod, std::uint32_t ms, std::vector<KeyOut>& out);
  void text(std::string_view utf8, std::uint32_t ms, std::vector<KeyOut>& out);

 private:
  std::uint8_t pending_scan_ = 0;
  std::uint32_t pending_ms_ = 0;
  bool swallow_ = false;
  std::uint32_t swallow_ms_ = 0;
};

}  // namespace hosts::window
