// What a host last showed of the VGA: the renderer's inputs of that frame
// (pc::FrameInputs, everything a picture depends on).  A host asks it whether
// a new frame would look any different, and skips drawing when it would not,
// so that a program waiting at a still screen costs next to nothing.  The
// terminal host, which builds its cells from the VGA itself, reads a part of
// those inputs (not the blink phases), so the same test serves it.
#pragma once

#include <cstdint>

#include "pc/renderer.h"
#include "pc/vga.h"

namespace hosts {

class ShownState {
 public:
  // Records the inputs of display frame `frame`; returns true when they
  // differ from the ones recorded last (always true the first time and after
  // forget()).
  bool update(const pc::Vga& vga, std::uint64_t frame);
  // The next update() reports a change (the picture was lost or resized).
  void forget() { valid_ = false; }
  // Whether any inputs are recorded (update() since the last forget()).
  bool valid() const { return valid_; }
  // The inputs recorded last: what to draw after update() said true.
  const pc::FrameInputs& inputs() const { return shown_; }
  // After update() said true: the inputs recorded before, or nullptr when
  // there were none (the first time, after forget()).
  const pc::FrameInputs* previous() const { return had_previous_ ? &next_ : nullptr; }

 private:
  bool valid_ = false;
  bool had_previous_ = false;
  pc::FrameInputs shown_, next_;
};

}  // namespace hosts
