// The wake as a pipe: signal() writes a byte (write is async-signal-safe),
// the waiter polls the other end and drains it.
#include "platform/wake.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/posix/poll_until.h"

namespace platform {

Wake::~Wake() {
  close();
}

bool Wake::open(std::string* error) {
  if (is_open()) return true;
  int ends[2];
  // Both ends are non-blocking: signal() must not stall in a handler on a full pipe, and drain()
  // ends only when a read on the empty pipe fails.
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
    if (error) *error = std::string("cannot make a wake: ") + std::strerror(errno);
    return false;
  }
  wait_end_ = ends[0];
  signal_end_.store(ends[1], std::memory_order_release);
  return true;
}

void Wake::close() {
  // The handle is withdrawn before it is closed, so a signal() that starts later finds no_handle
  // and returns.
  const Handle out = signal_end_.exchange(no_handle);
  if (out != no_handle) ::close(static_cast<int>(out));
  if (wait_end_ != no_handle) ::close(static_cast<int>(wait_end_));
  wait_end_ = no_handle;
}

void Wake::signal() const noexcept {
  const Handle out = signal_end_.load(std::memory_order_acquire);
  if (out == no_handle) return;
  const int saved_errno = errno;
  const char c = 0;
  ssize_t ignored = ::write(static_cast<int>(out), &c, 1);  // a full pipe is woken already
  (void)ignored;
  errno = saved_errno;
}

void Wake::drain() {
  if (wait_end_ == no_handle) return;
  char bytes[64];
  // Signals since the last wait merge into one: 100 pending bytes go in reads of 64 and 36, then
  // the third read fails and ends the loop.
  while (::read(static_cast<int>(wait_end_), bytes, sizeof bytes) > 0) {
  }
}

bool Wake::wait(Deadline deadline) {
  if (!is_open()) {
    // Without a pipe the deadline still paces the caller; with no deadline either, the call
    // returns false at once.
    if (deadline) std::this_thread::sleep_until(*deadline);
    return false;
  }
  pollfd p{static_cast<int>(wait_end_), POLLIN, 0};
  const int n = posix::poll_until(&p, 1, deadline);
  if (n <= 0 || !(p.revents & POLLIN)) return false;
  drain();
  return true;
}

}  // namespace platform
