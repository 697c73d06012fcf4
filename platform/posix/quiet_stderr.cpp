/*
 * Points descriptor 2 at /dev/null while the object lives, then restores the saved duplicate.
 * Nested objects must end in reverse order.
 */
#include "platform/quiet_stderr.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform {

QuietStderr::QuietStderr() : saved_(dup(STDERR_FILENO)) {
  const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null_fd >= 0) {
    dup2(null_fd, STDERR_FILENO);
    ::close(null_fd);
  }
}

QuietStderr::~QuietStderr() {
  if (saved_ != no_handle) {
    dup2(static_cast<int>(saved_), STDERR_FILENO);
    ::close(static_cast<int>(saved_));
  }
}

}  // namespace platform
