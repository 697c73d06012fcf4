// The reading loop of read_file.h, on a descriptor already open.
#pragma once

#include <cstddef>
#include <string>

#include "platform/read_file.h"

namespace platform::posix {

// Reads `fd` to its end into `bytes`, at most max_bytes (a file known
// longer is refused before reading).  Does not close it.
ReadOutcome read_fd(int fd, std::size_t max_bytes, std::string& bytes);

}  // namespace platform::posix
