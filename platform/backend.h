// What each backend gives the files that every backend shares (the
// platform/*_common.cpp files): the few system calls they are made of.
// Declared here once; each is defined in posix/ and in win32/, in the file
// named above it.
#pragma once

#include <filesystem>
#include <string>

#include "platform/handle.h"
#include "platform/signals.h"

namespace platform::backend {

// backend.cpp
// Closes `h`: an errno value, or 0.
int close_handle(Handle h);
// This process's number.
unsigned long long process_id();

// output_file.cpp
// Whether `path` names what takes a stream rather than a file (output_file.h).
bool names_a_stream(const std::filesystem::path& path);
// Opens the stream at `path` for writing, never waiting: its handle, with
// `seekable` set when it is a file after all; no_handle with the reason.
Handle open_stream(const std::filesystem::path& path, bool* seekable, std::string* error);

// signals.cpp
// Takes the system's events as `policy` says, into signals_common.h's latch.
void catch_events(const SignalPolicy& policy);
// Gives them back their earlier handling.
void release_events();

}  // namespace platform::backend
