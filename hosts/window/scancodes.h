// SDL's scancodes (USB HID usages) as PC keyboard set-1 scan codes.
#pragma once

#include <cstdint>

namespace hosts::window {

struct PcScan {
  std::uint8_t code = 0;  // 0: no PC key
  bool extended = false;  // sent behind the 0xE0 prefix
};

PcScan pc_scan_for(int sdl_scancode);

}  // namespace hosts::window
