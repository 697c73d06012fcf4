// Output files by descriptor.
#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace platform {

OutputFile::~OutputFile() {
  close();
}

namespace {

// Whether `path` names what takes a stream: a FIFO, a device or a socket
// (links followed), or anything under /dev or /proc.
bool names_a_stream(const std::filesystem::path& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return true;
  std::error_code ec;
  const std::string dir = std::filesystem::weakly_canonical(path, ec).parent_path().string();
  for (const char* system : {"/dev", "/proc"})
    if (!ec && (dir == system || dir.rfind(std::string(system) + "/", 0) == 0)) return true;
  return false;
}

}  // namespace

bool OutputFile::open(const std::filesystem::path& path, std::string* error) {
  close();
  if (!names_a_stream(path)) {
    auto file = std::make_unique<NewFile>();
    const HeldDir dir(path.parent_path());
    if (const FileError e = file->create(dir, path.filename().string())) {
      if (error) *error = e.reason;
      return false;
    }
    handle_ = file->handle_;
    seekable_ = true;
    file_ = std::move(file);
    return true;
  }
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
  const Handle handle = std::exchange(handle_, no_handle);
  if (handle == no_handle) return 0;
  if (file_) {
    const FileError e = file_->commit();  // closes it
    file_.reset();
    return e.err;
  }
  return ::close(static_cast<int>(handle)) != 0 ? errno : 0;
}

std::string OutputFile::close_unfinished() {
  if (handle_ == no_handle) return {};
  if (!file_) {
    close();
    return {};
  }
  handle_ = no_handle;
  std::string kept = file_->keep_partial();
  file_.reset();
  return kept;
}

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
  const int write_err = n < 0 ? errno : n != static_cast<ssize_t>(bytes.size()) ? ENOSPC : 0;
  const int close_err = ::close(fd) != 0 ? errno : 0;
  return write_err ? write_err : close_err;
}

}  // namespace platform
