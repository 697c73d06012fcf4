// Output files by descriptor.
#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

OutputFile::~OutputFile() {
  close();
}

bool OutputFile::open(const std::filesystem::path& path, std::string* error) {
  close();
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) {
    if (error)
      *error = errno == ENXIO ? std::string("it is a FIFO that nothing reads")
                              : std::string(std::strerror(errno));
    return false;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    if (error) *error = "not a file";
    return false;
  }
  handle_ = fd;
  seekable_ = S_ISREG(st.st_mode);
  return true;
}

long OutputFile::write_at(std::uint64_t offset, const void* data, std::size_t n) {
  return ::pwrite(static_cast<int>(handle_), data, n, static_cast<off_t>(offset));
}

bool OutputFile::truncate(std::uint64_t size) {
  return ::ftruncate(static_cast<int>(handle_), static_cast<off_t>(size)) == 0;
}

int OutputFile::close() {
  if (handle_ == no_handle) return 0;
  const int r = ::close(static_cast<int>(handle_));
  handle_ = no_handle;
  return r != 0 ? errno : 0;
}

bool append_to_file(const std::filesystem::path& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return false;
  const bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  return ::close(fd) == 0 && ok;
}

}  // namespace platform
