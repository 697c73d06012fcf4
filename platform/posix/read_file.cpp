// Reading a file whole, within a limit.
#include "platform/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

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

ReadOutcome read_whole_file(const std::filesystem::path& path, std::size_t max_bytes,
                            std::string& bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return {ReadStatus::cannot_open, errno};
  const ReadOutcome outcome = posix::read_fd(fd, max_bytes, bytes);
  ::close(fd);
  return outcome;
}

}  // namespace platform
