// The wake as an auto-reset event: signal() sets it (from any thread, the
// console's control handler included), a wait takes it.
#include "platform/wake.h"

#include <thread>

#include "platform/win32/win32.h"

namespace platform {

using win32::from_handle;
using win32::handle_of;

Wake::~Wake() {
  close();
}

bool Wake::open(std::string* error) {
  if (is_open()) return true;
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (!event) {
    if (error) *error = "cannot make a wake: the system has no room for an event";
    return false;
  }
  wait_end_ = from_handle(event);
  signal_end_.store(wait_end_, std::memory_order_release);
  return true;
}

void Wake::close() {
  signal_end_.store(no_handle);
  if (wait_end_ != no_handle) CloseHandle(handle_of(wait_end_));
  wait_end_ = no_handle;
}

void Wake::signal() const noexcept {
  const Handle event = signal_end_.load(std::memory_order_acquire);
  if (event != no_handle) SetEvent(handle_of(event));
}

void Wake::drain() {
  if (wait_end_ != no_handle) WaitForSingleObject(handle_of(wait_end_), 0);
}

bool Wake::wait(Deadline deadline) {
  if (!is_open()) {
    if (deadline) std::this_thread::sleep_until(*deadline);
    return false;
  }
  for (;;) {
    const DWORD r = WaitForSingleObject(handle_of(wait_end_), win32::wait_ms(deadline));
    if (r == WAIT_OBJECT_0) return true;
    // A timeout a little early (whole milliseconds) waits the rest.
    if (r != WAIT_TIMEOUT || !deadline || win32::passed(deadline)) return false;
  }
}

}  // namespace platform
