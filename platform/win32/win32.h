// What the Win32 backend's files share: the system's header, handles as
// HANDLEs, UTF-8 (inside the programs) and UTF-16 (at the system's calls),
// the system's errors as errno values, and deadlines as wait times.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/handle.h"
#include "platform/wait.h"

namespace platform::win32 {

inline HANDLE handle_of(Handle h) {
  return reinterpret_cast<HANDLE>(h);
}
inline Handle from_handle(HANDLE h) {
  return reinterpret_cast<Handle>(h);
}

// The process's standard input and output (a console's, when it has one),
// as they are now.
inline HANDLE in_handle() {
  return GetStdHandle(STD_INPUT_HANDLE);
}
inline HANDLE out_handle() {
  return GetStdHandle(STD_OUTPUT_HANDLE);
}

// UTF-8 to UTF-16 and back; bytes that are not UTF-8 become U+FFFD.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

// The errno value for a system error code (GetLastError()).
int errno_of(DWORD error);
// GetLastError() as an errno value.
int last_errno();

// How long WaitFor... may wait for `deadline`, rounded up to the next
// millisecond; INFINITE without one.
DWORD wait_ms(const Deadline& deadline);
// Whether the deadline has come.
bool passed(const Deadline& deadline);

// Whether `name` (a file name, with or without an extension) is one of the
// system's devices, which stand in every directory (CON, NUL, COM1, ...).
bool is_device_name(std::string_view name);

// Whether Winsock knows `socket` as a socket of this process (sockets.cpp;
// Winsock is started on first use).
bool winsock_knows(Handle socket);

// `dir` and a name in it, for the system's calls.
std::wstring join(const std::wstring& dir, std::string_view name);

}  // namespace platform::win32
