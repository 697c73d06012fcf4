// Turns SDL's key and text events into PC keystrokes, with the meaning
// hosts/key_policy.h gives a key.
//
// A key that gives a keystroke by itself gives it on the key-down event;
// the text event SDL sends after a keypad operator or an Alt or Ctrl
// combination is dropped.  A key that types the layout's character waits
// for SDL's text event, which carries it, and lends it its scan code.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "hosts/keystroke.h"

namespace hosts::window {

class KeyTranslator {
 public:
  // `sdl_mod` is SDL's KMOD_* bits; `ms` the event's timestamp.
  void key_down(int sdl_scancode, int sdl_mod, std::uint32_t ms, std::vector<Keystroke>& out);
  void text(std::string_view utf8, std::uint32_t ms, std::vector<Keystroke>& out);

 private:
  std::uint8_t pending_scan_ = 0;
  std::uint32_t pending_ms_ = 0;
  bool swallow_ = false;
  std::uint32_t swallow_ms_ = 0;
};

}  // namespace hosts::window
