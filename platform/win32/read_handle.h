// The reading loop of read_file.h, on a handle already open.
#pragma once

#include <cstddef>
#include <string>

#include "platform/read_file.h"
#include "platform/win32/win32.h"

namespace platform::win32 {

// Reads `file` to its end into `bytes`, at most max_bytes (a file known
// longer is refused before reading).  Does not close it.
ReadOutcome read_handle(HANDLE file, std::size_t max_bytes, std::string& bytes);

}  // namespace platform::win32
