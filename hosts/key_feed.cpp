#include "hosts/key_feed.h"

#include "pc/keyboard.h"
#include "pc/machine.h"

namespace hosts {

void KeyFeed::add(const Keystroke& k) {
  switch (k.kind) {
    case Keystroke::Kind::ctrl_break:
      keys_.clear();
      ++breaks_due_;
      break;
    case Keystroke::Kind::key:
      if (live_input_) keys_.push_back(k);
      break;
    case Keystroke::Kind::toggle_fullscreen:
      break;
  }
}

KeyFeed::Fed KeyFeed::feed(pc::Machine& machine) {
  Fed fed;
  for (; breaks_due_ > 0; --breaks_due_) {
    if (breaks_seen_++ > 0) machine.request_break();
    machine.keyboard().ctrl_break();
    fed.ctrl_break = true;
  }
  while (!keys_.empty() && machine.keyboard().queued() < pc::Keyboard::queue_capacity) {
    const Keystroke& k = keys_.front();
    machine.keyboard().type(k.scan, k.ascii, k.extended);
    keys_.pop_front();
    fed.typed = true;
  }
  return fed;
}

}  // namespace hosts
