#include "platform/counter_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

namespace platform {

int next_count(const std::filesystem::path& path, int max, std::string* why) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0 || ::flock(fd, LOCK_EX) != 0) {
    if (why) *why = std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return 0;
  }
  char buf[16] = {};
  const ssize_t got = ::pread(fd, buf, sizeof buf - 1, 0);
  int last = 0;
  if (got > 0) std::from_chars(buf, buf + got, last);
  const int next = last >= 0 && last < max ? last + 1 : 1;
  const std::string text = std::to_string(next) + "\n";
  const bool ok = ::pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size()) &&
                  ::ftruncate(fd, static_cast<off_t>(text.size())) == 0;
  if (!ok && why) *why = std::strerror(errno);
  ::close(fd);  // and the lock with it
  return ok ? next : 0;
}

}  // namespace platform
