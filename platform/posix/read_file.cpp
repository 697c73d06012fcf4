// Reading a file whole, within a limit.
#include "platform/read_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/posix/poll_until.h"
#include "platform/posix/read_fd.h"

namespace platform {

namespace posix {

ReadOutcome read_fd(int fd, std::size_t max_bytes, std::string& bytes) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) return {ReadStatus::directory, EISDIR};
  if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > max_bytes)
    return {ReadStatus::too_big, EFBIG};
  bytes.clear();
  char buf[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {ReadStatus::failed, errno};
    if (n == 0) break;
    if (bytes.size() + static_cast<std::size_t>(n) > max_bytes) return {ReadStatus::too_big, EFBIG};
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  return {};
}

}  // namespace posix

namespace {

const char* kind_of(mode_t mode) {
  if (S_ISFIFO(mode)) return "FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "device";
  if (S_ISSOCK(mode)) return "socket";
  return "special file";
}

// A stream read to its end by the deadline: each read waits for data or
// the end first (a read of a FIFO without a writer would take it for one).
ReadOutcome read_stream(int fd, std::size_t max_bytes, std::string& bytes, Deadline until) {
  bytes.clear();
  char buf[64 * 1024];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    const int ready = posix::poll_until(&p, 1, until);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return {ReadStatus::timed_out, ETIMEDOUT};
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (n < 0) return {ReadStatus::failed, errno};
    if (n == 0) return {};
    if (bytes.size() + static_cast<std::size_t>(n) > max_bytes) return {ReadStatus::too_big, EFBIG};
    bytes.append(buf, static_cast<std::size_t>(n));
  }
}

}  // namespace

ReadOutcome read_whole_file(const std::filesystem::path& path, std::size_t max_bytes,
                            std::string& bytes, std::optional<Deadline> stream_until) {
  // Without waiting: a FIFO's open would wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return {ReadStatus::cannot_open, errno};
  struct stat st {};
  ReadOutcome outcome;
  if (fstat(fd, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    outcome = stream_until ? read_stream(fd, max_bytes, bytes, *stream_until)
                           : ReadOutcome{ReadStatus::not_a_file, EINVAL, kind_of(st.st_mode)};
  } else {
    outcome = posix::read_fd(fd, max_bytes, bytes);  // a plain file's reads never wait
  }
  ::close(fd);
  return outcome;
}

}  // namespace platform
