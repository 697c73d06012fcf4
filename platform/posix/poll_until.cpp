/*
 * Waits through ppoll: without limit if there is no deadline, and not at all if it has passed.
 */
#include "platform/posix/poll_until.h"

#include <algorithm>

namespace platform::posix {

int poll_until(pollfd* fds, nfds_t count, Deadline deadline) {
  if (!deadline) return ::ppoll(fds, count, nullptr, nullptr);
  const auto left = std::max(*deadline - Clock::now(), Clock::duration::zero());
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
  // With 1.5 s left this is 1 s and 500,000,000 ns.
  const timespec ts{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
  return ::ppoll(fds, count, &ts, nullptr);
}

}  // namespace platform::posix
