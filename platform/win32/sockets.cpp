// A socket handed over by number.  Winsock answers for the sockets it
// knows; a socket handle this process inherited may be one it does not
// (under Wine getsockopt fails there with WSAENOTSOCK, as send and recv
// do): such a handle is a pipe-type handle that is no pipe.
#include "platform/sockets.h"

#include <winsock2.h>

#include <mutex>

#include "platform/win32/win32.h"

namespace platform {

bool is_stream_socket(Handle handle) {
  static std::once_flag started;
  static bool have_winsock = false;
  std::call_once(started, [] {
    WSADATA data;
    have_winsock = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  });
  if (handle == no_handle || handle == 0) return false;
  if (have_winsock) {
    int type = 0;
    int len = sizeof type;
    if (getsockopt(static_cast<SOCKET>(handle), SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type),
                   &len) == 0)
      return type == SOCK_STREAM;
    if (WSAGetLastError() != WSAENOTSOCK) return false;
  }
  const HANDLE h = win32::handle_of(handle);
  DWORD flags = 0;
  return GetFileType(h) == FILE_TYPE_PIPE &&
         !GetNamedPipeInfo(h, &flags, nullptr, nullptr, nullptr);
}

}  // namespace platform
