// Output files by descriptor: the stream's open, the file's writes
// (output_file_common.cpp has the rest).
#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/backend.h"

namespace platform {

namespace backend {

// A FIFO, a device or a socket (links followed), or anything under /dev or
// /proc.
bool names_a_stream(const std::filesystem::path& path) {
  struct stat st {};
  // A path that does not exist yet is not decided here but by its directory below.
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return true;
  std::error_code ec;
  // Links and ".." are resolved first, so "/tmp/../dev/x" is judged by "/dev". The slash added in
  // the prefix test lets "/dev/fd" match but not "/devel".
  const std::string dir = std::filesystem::weakly_canonical(path, ec).parent_path().string();
  for (const char* system : {"/dev", "/proc"})
    if (!ec && (dir == system || dir.rfind(std::string(system) + "/", 0) == 0)) return true;
  return false;
}

Handle open_stream(const std::filesystem::path& path, bool* seekable, std::string* error) {
  // With O_NONBLOCK a FIFO that nobody reads fails at once with ENXIO instead of waiting. The flag
  // stays on, so later writes can return EAGAIN.
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) {
    if (error)
      *error = errno == ENXIO ? std::string("it is a FIFO that nothing reads")
                              : std::string(std::strerror(errno));
    return no_handle;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    if (error) *error = "not a file";
    return no_handle;
  }
  *seekable = S_ISREG(st.st_mode);
  return fd;
}

}  // namespace backend

// Leaves the file position alone. May write fewer than n bytes; returns -1 on error.
long OutputFile::write_at(std::uint64_t offset, const void* data, std::size_t n) {
  return ::pwrite(static_cast<int>(handle_), data, n, static_cast<off_t>(offset));
}

bool OutputFile::truncate(std::uint64_t size) {
  return ::ftruncate(static_cast<int>(handle_), static_cast<off_t>(size)) == 0;
}

// Returns 0 or an errno. O_APPEND puts the write at the file's end as it is at that moment, so
// bytes another process has added are not overwritten.
int append_to_file(const std::filesystem::path& path, std::string_view bytes) {
  const int fd =
      ::open(path.c_str(),
             O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644);
  if (fd < 0) return errno;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return S_ISFIFO(st.st_mode) ? ENXIO : EINVAL;
  }
  const ssize_t n = ::write(fd, bytes.data(), bytes.size());
  // A short write is reported as ENOSPC, and a write error takes precedence over one from close.
  const int write_err = n < 0 ? errno : n != static_cast<ssize_t>(bytes.size()) ? ENOSPC : 0;
  const int close_err = ::close(fd) != 0 ? errno : 0;
  return write_err ? write_err : close_err;
}

}  // namespace platform
