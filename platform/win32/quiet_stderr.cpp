/*
 * Points descriptor 2 at NUL while the object lives; the destructor puts back the duplicate taken
 * before the switch.
 */
#include "platform/quiet_stderr.h"

#include <fcntl.h>
#include <io.h>

namespace platform {

QuietStderr::QuietStderr() : saved_(_dup(2)) {
  const int null_fd = _open("NUL", _O_WRONLY | _O_NOINHERIT);
  if (null_fd >= 0) {
    _dup2(null_fd, 2);
    _close(null_fd);
  }
}

QuietStderr::~QuietStderr() {
  if (saved_ != no_handle) {
    _dup2(static_cast<int>(saved_), 2);
    _close(static_cast<int>(saved_));
  }
}

}  // namespace platform
