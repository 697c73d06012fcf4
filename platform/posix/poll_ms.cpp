// poll_until for systems without ppoll (the browser edition's emscripten):
// plain poll(), the deadline rounded up to the next millisecond, so a wait
// never ends before its deadline.
#include <algorithm>
#include <climits>

#include "platform/posix/poll_until.h"

namespace platform::posix {

int poll_until(pollfd* fds, nfds_t count, Deadline deadline) {
  if (!deadline) return ::poll(fds, count, -1);
  const auto left = std::max(*deadline - Clock::now(), Clock::duration::zero());
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(left).count();
  const long long ms = std::min<long long>((us + 999) / 1000, INT_MAX);
  return ::poll(fds, count, static_cast<int>(ms));
}

}  // namespace platform::posix
