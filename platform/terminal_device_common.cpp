// The parts of terminal_device.h that are the same on every system.
#include "platform/terminal_device_common.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/terminal_device.h"

namespace platform {

namespace terminal_state {

bool have_saved = false;
bool raw = false;
bool drop_input = true;

namespace {
char leave[512];
std::size_t leave_length = 0;
}  // namespace

std::string_view leave_bytes() {
  return {leave, leave_length};
}

}  // namespace terminal_state

void TerminalDevice::set_leave_bytes(std::string_view bytes) {
  // The handlers see no leave bytes while they are rewritten.
  terminal_state::leave_length = 0;
  std::atomic_thread_fence(std::memory_order_seq_cst);
  const std::size_t n = std::min(bytes.size(), sizeof terminal_state::leave);
  std::memcpy(terminal_state::leave, bytes.data(), n);
  std::atomic_thread_fence(std::memory_order_seq_cst);
  terminal_state::leave_length = n;
}

void TerminalDevice::close() {
  if (!terminal_state::have_saved) return;
  restore();
  terminal_state::have_saved = false;
  terminal_state::raw = false;
  terminal_state::leave_length = 0;
}

}  // namespace platform
