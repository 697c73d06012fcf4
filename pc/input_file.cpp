#include "pc/input_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace pc {

namespace {

// What a file that is no plain one is, for a refusal.
const char* kind_of(mode_t mode) {
  if (S_ISFIFO(mode)) return "it is a FIFO, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a file";
  if (S_ISSOCK(mode)) return "it is a socket, not a file";
  return "it is not a plain file";
}

bool read_input(const std::filesystem::path& path, std::size_t max_bytes, std::string& bytes,
                std::string* error, bool* open_failed, bool streams) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  // Without waiting: a FIFO's open would wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (open_failed) *open_failed = fd < 0;
  if (fd < 0) return fail(std::strerror(errno));
  struct stat st {};
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return fail("it is a directory");
  }
  const bool regular = S_ISREG(st.st_mode);
  if (!regular && !streams) {
    ::close(fd);
    return fail(kind_of(st.st_mode));
  }
  const std::string too_big = "it is larger than " + size_words(max_bytes);
  if (regular && static_cast<std::uint64_t>(st.st_size) > max_bytes) {
    ::close(fd);
    return fail(too_big);
  }
  using clock = std::chrono::steady_clock;
  const auto deadline = clock::now() + std::chrono::milliseconds(input_stream_deadline_ms);
  bytes.clear();
  char buf[64 * 1024];
  for (;;) {
    if (!regular) {
      // A stream: wait for more, or its end, until the deadline.  A FIFO
      // that nothing has opened for writing is waited on too (a read would
      // take it for an end).
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
      struct pollfd p {
        fd, POLLIN, 0
      };
      const int ready = left > 0 ? poll(&p, 1, static_cast<int>(left)) : 0;
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0) {
        ::close(fd);
        return fail("it did not end within " + std::to_string(input_stream_deadline_ms / 1000) +
                    " s");
      }
    }
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || (errno == EAGAIN && !regular))) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      return fail(std::strerror(err));
    }
    if (n == 0) break;
    if (bytes.size() + static_cast<std::size_t>(n) > max_bytes) {
      ::close(fd);
      return fail(too_big);
    }
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

}  // namespace

std::string size_words(std::size_t bytes) {
  if (bytes >= mib && bytes % mib == 0) return std::to_string(bytes / mib) + " MiB";
  if (bytes >= kib && bytes % kib == 0) return std::to_string(bytes / kib) + " KiB";
  return std::to_string(bytes) + " bytes";
}

bool read_input_file(const std::filesystem::path& path, std::size_t max_bytes, std::string& bytes,
                     std::string* error, bool* open_failed) {
  return read_input(path, max_bytes, bytes, error, open_failed, false);
}

bool read_input_or_stream(const std::filesystem::path& path, std::size_t max_bytes,
                          std::string& bytes, std::string* error) {
  return read_input(path, max_bytes, bytes, error, nullptr, true);
}

}  // namespace pc
