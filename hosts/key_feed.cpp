/*
 * Queues keystrokes in add and passes them to the machine's keyboard in feed, breaks first, then
 * as many keys as it has room for.
 */
#include "hosts/key_feed.h"

#include "pc/keyboard.h"
#include "pc/machine.h"

namespace hosts {

void KeyFeed::add(const Keystroke& k) {
  switch (k.kind) {
    case Keystroke::Kind::ctrl_break:
      keys_.clear();
      next_ = 0;
      ++breaks_due_;
      break;
    case Keystroke::Kind::key:
      if (!live_input_) break;
      if (waiting() < limit_keys_)
        keys_.push_back(k);
      else
        ++dropped_;
      break;
    case Keystroke::Kind::toggle_fullscreen:
      break;
  }
}

KeyFeed::Fed KeyFeed::feed(pc::Machine& machine) {
  Fed fed;
  for (; breaks_due_ > 0; --breaks_due_) {
    // The first break only reaches the keyboard; from the second on, the machine is asked to end
    // too.
    if (breaks_seen_++ > 0) machine.request_break();
    machine.keyboard().ctrl_break();
    fed.ctrl_break = true;
  }
  while (next_ < keys_.size() && machine.keyboard().queued() < pc::Keyboard::queue_capacity) {
    const Keystroke& k = keys_[next_++];
    machine.keyboard().type(k.scan, k.ascii, k.extended);
    fed.typed = true;
  }
  if (next_ == keys_.size()) {
    keys_.clear();
    next_ = 0;
  }
  return fed;
}

}  // namespace hosts
