/*
 * Loads a whole file into a string under a byte limit: a regular file's stated size is checked
 * first, then the running total as chunks arrive, and a refusal words the limit through
 * size_words.
 */
#include "pc/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pc {

// Uses the largest unit that divides exactly, so nothing is rounded: 1572864 gives "1536 KiB",
// 1536 gives "1536 bytes".
std::string size_words(std::size_t bytes) {
  if (bytes >= mib && bytes % mib == 0) return std::to_string(bytes / mib) + " MiB";
  if (bytes >= kib && bytes % kib == 0) return std::to_string(bytes / kib) + " KiB";
  return std::to_string(bytes) + " bytes";
}

bool read_input_file(const std::filesystem::path& path, std::size_t max_bytes, std::string& bytes,
                     std::string* error, bool* open_failed) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (open_failed) *open_failed = fd < 0;
  if (fd < 0) return fail(std::strerror(errno));
  struct stat st {};
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return fail("it is a directory");
  }
  const std::string too_big = "it is larger than " + size_words(max_bytes);
  // Only a regular file's st_size tells its length; for FIFOs and devices the loop below enforces
  // the limit.
  if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > max_bytes) {
    ::close(fd);
    return fail(too_big);
  }
  bytes.clear();
  char buf[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved first, since close may change errno.
      const int err = errno;
      ::close(fd);
      return fail(std::strerror(err));
    }
    if (n == 0) break;
    // Tested before appending, so `bytes` never exceeds the limit; exactly max_bytes is accepted.
    if (bytes.size() + static_cast<std::size_t>(n) > max_bytes) {
      ::close(fd);
      return fail(too_big);
    }
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

}  // namespace pc
