// The type-ahead between a host's keystrokes and the BIOS queue, the same
// for every host:
//
// - Keys wait here until the BIOS queue has room: a paste or a fast burst
//   would otherwise overflow its 15 places.  With live input off (a key
//   script plays) typed keys are dropped; Ctrl+Break still goes through.
//   A host whose keys come from outside at any rate (a caller's line) gives
//   a limit: keys past it are dropped and counted, as a full PC queue
//   dropped them.
// - Ctrl+Break goes to the keyboard at once, ahead of the keys still
//   waiting, and those are dropped, as the BIOS drops its own queue.
// - The first Ctrl+Break is the program's to see; a second one in the same
//   run ends the run even where the program does not look (the intro).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "hosts/keystroke.h"

namespace pc {
class Machine;
}

namespace hosts {

class KeyFeed {
 public:
  explicit KeyFeed(bool live_input = true, std::size_t limit_keys = SIZE_MAX)
      : live_input_(live_input), limit_keys_(limit_keys) {}

  // Takes a keystroke in the order it was typed (full-screen requests are
  // the host's and are not taken).
  void add(const Keystroke& k);

  struct Fed {
    bool ctrl_break = false;  // a Ctrl+Break reached the keyboard
    bool typed = false;       // a typed key reached the BIOS queue
    bool any() const { return ctrl_break || typed; }
  };
  // Hands on what can go now.
  Fed feed(pc::Machine& machine);

  std::size_t waiting() const { return keys_.size() - next_; }
  // Keys dropped because the limit was reached.
  std::uint64_t dropped() const { return dropped_; }
  void clear() {
    keys_.clear();
    next_ = 0;
    breaks_due_ = 0;
  }

 private:
  bool live_input_;
  std::size_t limit_keys_;
  std::uint64_t dropped_ = 0;
  std::vector<Keystroke> keys_;  // from keys_[next_] on: not yet handed on
  std::size_t next_ = 0;
  int breaks_due_ = 0;   // Ctrl+Breaks taken, not yet handed on
  int breaks_seen_ = 0;  // Ctrl+Breaks handed on in this run
};

}  // namespace hosts
