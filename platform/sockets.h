// Sockets handed to the program by number.
#pragma once

#include "platform/handle.h"

namespace platform {

// Whether `handle` is an open stream socket.
bool is_stream_socket(Handle handle);

}  // namespace platform
