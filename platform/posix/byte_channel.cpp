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

// The socket flag picks send() over write() in the writing methods. Reading uses read() for both
// kinds.
ByteChannel::ByteChannel(Handle in, Handle out, bool socket)
    : in_(in), out_(out), socket_(socket) {}

ByteChannel ByteChannel::standard() {
  return ByteChannel(STDIN_FILENO, STDOUT_FILENO, false);
}

// F_GETFL fails on a descriptor that is not open, so this tests both ends without reading or
// writing a byte.
bool ByteChannel::standard_open() {
  return fcntl(STDIN_FILENO, F_GETFL) >= 0 && fcntl(STDOUT_FILENO, F_GETFL) >= 0;
}

// One poll over up to three descriptors. A side not asked for goes in as -1, which poll skips and
// leaves with no events. A timeout, a signal or a failed poll all come back as a Ready with
// nothing set.
ByteChannel::Ready ByteChannel::wait(bool for_input, bool for_output, Wake* wake,
                                     Deadline deadline) const {
  Ready ready;
  const bool with_wake = wake && wake->is_open();
  pollfd fds[3] = {{for_input ? fd_of(in_) : -1, POLLIN, 0},
                   {for_output ? fd_of(out_) : -1, POLLOUT, 0},
                   {with_wake ? fd_of(wake->wait_end_) : -1, POLLIN, 0}};
  if (posix::poll_until(fds, 3, deadline) <= 0) return ready;
  // A hangup or an error counts as ready, so that the caller goes on to read or write and learns
  // of it there.
  ready.readable = fds[0].revents & (POLLIN | POLLHUP | POLLERR);
  ready.writable = fds[1].revents & (POLLOUT | POLLHUP | POLLERR);
  if (fds[2].revents & POLLIN) {
    wake->drain();
    ready.woken = true;
  }
  return ready;
}

// Makes one read. An empty result means the end only if ended was set; after a signal, or with
// nothing there yet, ended is left as it was.
std::string ByteChannel::read_some(std::size_t max_bytes, bool& ended) {
  // At least one byte is asked for: a read of zero bytes returns 0, which would be taken for the
  // end of input.
  std::string bytes(std::max<std::size_t>(max_bytes, 1), '\0');
  const ssize_t got = ::read(fd_of(in_), bytes.data(), bytes.size());
  if (got > 0) {
    bytes.resize(static_cast<std::size_t>(got));
    return bytes;
  }
  if (got == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK))
    ended = true;  // end of input, a reset
  return {};
}

std::string ByteChannel::wait_input(Wake* wake, Deadline deadline, std::size_t max_bytes,
                                    bool& ended) {
  if (!wait(true, false, wake, deadline).readable) return {};
  return read_some(max_bytes, ended);
}

// Makes one successful write at most, of up to budget bytes. Returning 0 with gone untouched means
// there is no room now, so try later.
std::size_t ByteChannel::write_some(std::string_view bytes, std::size_t budget, bool& gone,
                                    int* err) {
  const std::size_t n = std::min(bytes.size(), budget);
  // An empty write may return 0, which below would count as an output that is gone.
  if (n == 0) return 0;
  for (;;) {
    // MSG_DONTWAIT makes this one call non-blocking whatever the socket's own flags, and
    // MSG_NOSIGNAL turns SIGPIPE into a plain EPIPE.
    const ssize_t put = socket_ ? ::send(fd_of(out_), bytes.data(), n, MSG_NOSIGNAL | MSG_DONTWAIT)
                                : ::write(fd_of(out_), bytes.data(), n);
    if (put > 0) return static_cast<std::size_t>(put);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    gone = true;
    if (err) *err = put == 0 ? ENOSPC : errno;
    return 0;
  }
}

std::size_t ByteChannel::write_now(std::string_view bytes, bool& gone, int* err) {
  // What an output that may block surely takes at once while it polls
  // writable: a pipe has room for a page then, a terminal for this much.
  constexpr std::size_t sure_bytes = 256;
  const int fd = fd_of(out_);
  const int flags = socket_ ? 0 : fcntl(fd, F_GETFL);
  // If the flags cannot be read, the output is treated as one that may block.
  const bool may_block = !socket_ && (flags < 0 || !(flags & O_NONBLOCK));
  std::size_t done = 0;
  while (done < bytes.size()) {
    if (may_block) {
      pollfd p{fd, POLLOUT, 0};
      // The zero timeout only looks. It is asked again before each piece: 600 bytes to a blocking
      // pipe go as 256, 256 and 88, stopping early once the pipe is no longer writable.
      if (poll(&p, 1, 0) <= 0 || !(p.revents & (POLLOUT | POLLERR | POLLHUP))) break;
    }
    const std::size_t n =
        may_block ? std::min(sure_bytes, bytes.size() - done) : bytes.size() - done;
    const ssize_t put = socket_ ? ::send(fd, bytes.data() + done, n, MSG_NOSIGNAL | MSG_DONTWAIT)
                                : ::write(fd, bytes.data() + done, n);
    if (put > 0) {
      done += static_cast<std::size_t>(put);
      continue;
    }
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    gone = true;
    if (err) *err = put == 0 ? ENOSPC : errno;
    break;
  }
  return done;
}

// Goes on until all is written, the output is gone or give_up says so. give_up is asked only when
// a write was interrupted or found no room. The count is added to *written, not stored, so a
// caller can sum over several calls.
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
      // Sleeps until there is room, but 100 ms at most, so give_up is asked again even if the
      // output never drains.
      wait(false, true, nullptr, after_ms(room_wait_ms));
    } else {
      result.end = WriteEnd::gone;
      result.err = n == 0 ? ENOSPC : errno;
      break;
    }
  }
  return result;
}

// Needs POLLOUT itself, unlike wait(), where a hangup or an error alone is enough.
bool ByteChannel::writable() const {
  pollfd p{fd_of(out_), POLLOUT, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & POLLOUT);
}

}  // namespace platform
