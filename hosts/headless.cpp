// The headless host: nothing to show, no live input.  On a real clock it
// still sleeps until the deadline, so a run keeps real pace without spinning.
#include "hosts/headless.h"

#include <thread>

namespace hosts {

void HeadlessHost::pump(pc::Machine&, std::optional<WallTime> sleep_until, bool) {
  if (sleep_until) std::this_thread::sleep_until(*sleep_until);
}

}  // namespace hosts
