// A socket handed over by number.  Winsock answers for the sockets it
// knows; a socket handle this process inherited may be one it does not
// (under Wine getsockopt fails there with WSAENOTSOCK, as send and recv
// do): such a handle is a pipe-type handle that is no pipe.
#include "platform/sockets.h"

#include <winsock2.h>

#include <mutex>

#include "platform/win32/win32.h"

namespace platform {

namespace {

bool have_winsock() {
  static std::once_flag started;
  static bool have = false;
  std::call_once(started, [] {
    WSADATA data;
    have = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  });
  return have;
}

// SO_TYPE of the socket; 0 with Winsock's error in `error`.
int socket_type(Handle handle, int& error) {
  if (!have_winsock()) {
    error = WSANOTINITIALISED;
    return 0;
  }
  int type = 0;
  int len = sizeof type;
  if (getsockopt(static_cast<SOCKET>(handle), SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type),
                 &len) == 0)
    return type;
  error = WSAGetLastError();
  return 0;
}

}  // namespace

bool win32::winsock_knows(Handle socket) {
  int error = 0;
  return socket != no_handle && socket_type(socket, error) != 0;
}

bool is_stream_socket(Handle handle) {
  if (handle == no_handle || handle == 0) return false;
  int error = 0;
  if (const int type = socket_type(handle, error)) return type == SOCK_STREAM;
  if (error != WSAENOTSOCK && error != WSANOTINITIALISED) return false;
  const HANDLE h = win32::handle_of(handle);
  DWORD flags = 0;
  return GetFileType(h) == FILE_TYPE_PIPE &&
         !GetNamedPipeInfo(h, &flags, nullptr, nullptr, nullptr);
}

}  // namespace platform
