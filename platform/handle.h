// A handle of the system the programs run on: a file descriptor on POSIX
// systems, a HANDLE or SOCKET elsewhere.  Both fit in an intptr_t, and -1 is
// "none" for both.
#pragma once

#include <cstdint>

namespace platform {

using Handle = std::intptr_t;
inline constexpr Handle no_handle = -1;

// The process's standard input and output.
Handle standard_input();
Handle standard_output();

}  // namespace platform
