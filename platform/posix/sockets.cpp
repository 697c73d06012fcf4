/*
 * Tells whether a handle is a stream socket: fstat rules out non-sockets, then SO_TYPE rules out
 * datagram and other kinds.
 */
#include "platform/sockets.h"

#include <sys/socket.h>
#include <sys/stat.h>

namespace platform {

bool is_stream_socket(Handle handle) {
  const int fd = static_cast<int>(handle);
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
  int type = 0;
  socklen_t len = sizeof type;
  return getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) == 0 && type == SOCK_STREAM;
}

}  // namespace platform
