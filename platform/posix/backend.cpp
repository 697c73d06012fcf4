// What the shared files of platform/ ask of the system, by descriptor.
#include "platform/backend.h"

#include <unistd.h>

#include <cerrno>

namespace platform::backend {

int close_handle(Handle h) {
  return ::close(static_cast<int>(h)) != 0 ? errno : 0;
}

unsigned long long process_id() {
  return static_cast<unsigned long long>(getpid());
}

}  // namespace platform::backend
