// What a host last showed of the VGA: everything the renderer reads (the mode,
// the video memory of that mode, the DAC, the attribute palette, the CRTC
// registers, the cursor and character blink phases).  A host asks it whether
// a new frame would look any different, and skips drawing when it would not,
// so that a program waiting at a still screen costs next to nothing.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pc/vga.h"

namespace hosts {

class ShownState {
 public:
  // Records the state for display frame `frame`; returns true when it differs
  // from the one recorded last (always true the first time and after forget()).
  bool update(const pc::Vga& vga, std::uint64_t frame);
  // The next update() reports a change (the picture was lost or resized).
  void forget() { valid_ = false; }

 private:
  bool valid_ = false;
  pc::VideoMode mode_ = pc::VideoMode::text80x25;
  std::vector<std::uint8_t> memory_;
  pc::Palette dac_{};
  std::array<std::uint8_t, 16> attribute_{};
  std::array<std::uint8_t, 0x19> crtc_{};
  bool cursor_phase_ = false, blink_phase_ = false;
};

}  // namespace hosts
