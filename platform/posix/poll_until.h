// poll() with a deadline, to the nanosecond: the waits of the POSIX backend.
#pragma once

#include <poll.h>

#include "platform/wait.h"

namespace platform::posix {

// As poll(): the number of ready descriptors, 0 at the deadline, -1 with
// errno set (EINTR when a signal came).
int poll_until(pollfd* fds, nfds_t count, Deadline deadline);

}  // namespace platform::posix
