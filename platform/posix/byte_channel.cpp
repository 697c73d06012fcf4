// The byte channel over file descriptors.
#include "platform/byte_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/posix/poll_until.h"

namespace platform {

namespace {

constexpr int room_wait_ms = 100;  // a signal just before the poll is seen after this

int fd_of(Handle h) {
  return static_cast<int>(h);
}

}  // namespace

Handle standard_input() {
  return STDIN_FILENO;
}
Handle standard_output() {
  return STDOUT_FILENO;
}

ByteChannel ByteChannel::standard() {
  return ByteChannel(STDIN_FILENO, STDOUT_FILENO, false);
}

bool ByteChannel::standard_open() {
  return fcntl(STDIN_FILENO, F_GETFL) >= 0 && fcntl(STDOUT_FILENO, F_GETFL) >= 0;
}

std::string ByteChannel::wait_input(Wake* wake, Deadline deadline, std::size_t max_bytes,
                                    bool& ended) {
  std::string bytes;
  const bool with_wake = wake && wake->is_open();
  pollfd fds[2] = {{fd_of(in_), POLLIN, 0}, {with_wake ? fd_of(wake->wait_end_) : -1, POLLIN, 0}};
  const int n = posix::poll_until(fds, with_wake ? 2 : 1, deadline);
  if (n <= 0) return bytes;
  if (fds[1].revents & POLLIN) wake->drain();
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
    bytes.resize(std::max<std::size_t>(max_bytes, 1));
    const ssize_t got = ::read(fd_of(in_), bytes.data(), bytes.size());
    if (got > 0) {
      bytes.resize(static_cast<std::size_t>(got));
      return bytes;
    }
    bytes.clear();
    if (got == 0 || (errno != EINTR && errno != EAGAIN)) ended = true;  // end of input, a reset
  }
  return bytes;
}

ByteChannel::Written ByteChannel::write_all(std::string_view bytes,
                                            const std::function<bool()>& give_up,
                                            std::size_t* written) {
  std::size_t done = 0;
  Written result;
  while (done < bytes.size()) {
    const ssize_t n =
        socket_ ? ::send(fd_of(out_), bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL)
                : ::write(fd_of(out_), bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      if (written) *written += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (give_up && give_up()) {
        result.end = WriteEnd::given_up;
        break;
      }
      pollfd p{fd_of(out_), POLLOUT, 0};
      poll(&p, 1, room_wait_ms);
    } else {
      result.end = WriteEnd::gone;
      result.err = n == 0 ? ENOSPC : errno;
      break;
    }
  }
  return result;
}

bool ByteChannel::writable() const {
  pollfd p{fd_of(out_), POLLOUT, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & POLLOUT);
}

}  // namespace platform
