// What the shared files of platform/ ask of the system, by handle.
#include "platform/backend.h"

#include "platform/win32/win32.h"

namespace platform::backend {

int close_handle(Handle h) {
  return CloseHandle(win32::handle_of(h)) ? 0 : win32::last_errno();
}

unsigned long long process_id() {
  return static_cast<unsigned long long>(GetCurrentProcessId());
}

}  // namespace platform::backend
