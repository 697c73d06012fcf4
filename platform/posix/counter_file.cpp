/*
 * Reads the count in a file, has count_after work out the next and writes it back, all under one
 * exclusive lock, so two processes calling at once do not start from the same text. Zero means
 * failure.
 */
#include "platform/counter_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/counter_file_common.h"

namespace platform {

int next_count(const std::filesystem::path& path, int max, std::string* why) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0 || ::flock(fd, LOCK_EX) != 0) {
    if (why) *why = std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return 0;
  }
  char buf[count_bytes];
  const ssize_t got = ::pread(fd, buf, sizeof buf, 0);
  // A new file, or one that cannot be read, reaches count_after as empty text.
  const NextCount next = count_after({buf, got > 0 ? static_cast<std::size_t>(got) : 0}, max);
  const std::string& text = next.text;
  // Cutting to length after the write removes what a longer old text would leave behind.
  const bool ok = ::pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size()) &&
                  ::ftruncate(fd, static_cast<off_t>(text.size())) == 0;
  if (!ok && why) *why = std::strerror(errno);
  ::close(fd);  // and the lock with it
  return ok ? next.value : 0;
}

}  // namespace platform
