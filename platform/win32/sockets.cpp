#include "platform/sockets.h"

#include <winsock2.h>

#include <mutex>

namespace platform {

bool is_stream_socket(Handle handle) {
  static std::once_flag started;
  static bool have_winsock = false;
  std::call_once(started, [] {
    WSADATA data;
    have_winsock = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  });
  if (!have_winsock) return false;
  int type = 0;
  int len = sizeof type;
  return getsockopt(static_cast<SOCKET>(handle), SOL_SOCKET, SO_TYPE,
                    reinterpret_cast<char*>(&type), &len) == 0 &&
         type == SOCK_STREAM;
}

}  // namespace platform
