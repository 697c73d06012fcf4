/*
 * Detects a changed picture by comparing renderer inputs.
 */
#include "hosts/shown_state.h"

#include <utility>

namespace hosts {

bool ShownState::update(const pc::Vga& vga, std::uint64_t frame) {
  pc::frame_inputs(vga, frame, next_);
  if (valid_ && next_ == shown_) return false;
  had_previous_ = valid_;
  valid_ = true;
  // The old inputs move to next_, where previous() reads them until the next update().
  std::swap(shown_, next_);
  return true;
}

}  // namespace hosts
