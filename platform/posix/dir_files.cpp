// Directories held open and files that take their names only when complete.
#include "platform/dir_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/dir_files_common.h"
#include "platform/posix/read_fd.h"

namespace platform {
namespace {

int fd_of(Handle h) {
  return static_cast<int>(h);
}

// What stands at a name that is not a plain file or a link, in words.
const char* kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return nullptr;  // reported as EISDIR
  if (S_ISFIFO(mode)) return "a FIFO stands at the name";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device stands at the name";
  if (S_ISSOCK(mode)) return "a socket stands at the name";
  return "something other than a file stands at the name";
}

}  // namespace

// An empty path, which is what parent_path() gives for a bare file name, means the current
// directory. A failed open is not reported here but kept in open_errno_ for the methods that need
// the directory.
HeldDir::HeldDir(const std::filesystem::path& path) : path_(path) {
  handle_ = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle_ < 0) {
    open_errno_ = errno;
    handle_ = no_handle;
  }
}

// A name that exists exactly as given wins, and the directory is listed only when the lookup says
// ENOENT. On any other error the name comes back unchanged.
std::string HeldDir::match_ignoring_case(std::string_view name) const {
  std::string exact(name);
  struct stat st {};
  const int fd = fd_of(handle_);
  if (!is_open() || fstatat(fd, exact.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT)
    return exact;
  // Listing the directory takes a descriptor of its own; without one the
  // name stays as given (and creating it then reports the lack).
  const int list_fd = openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (list_fd < 0) return exact;
  // On success the stream owns list_fd and closedir() closes it.
  DIR* d = fdopendir(list_fd);
  if (!d) {
    ::close(list_fd);
    return exact;
  }
  CaseMatch match(exact);
  while (dirent* e = readdir(d)) match.consider(e->d_name);
  closedir(d);
  return match.result();
}

// Links are followed here, so a link whose target is missing counts as absent.
bool HeldDir::has(const std::string& name) const {
  struct stat st {};
  return is_open() && fstatat(fd_of(handle_), name.c_str(), &st, 0) == 0;
}

ReadOutcome HeldDir::read_file(const std::string& name, std::size_t max_bytes,
                               std::string& bytes) const {
  if (!is_open()) return {ReadStatus::cannot_open, open_errno_ ? open_errno_ : EBADF};
  // O_NONBLOCK keeps a FIFO at this name from holding the open until a writer comes; the type is
  // checked only afterwards.
  const int fd = openat(fd_of(handle_), name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return {ReadStatus::cannot_open, errno};
  struct stat st {};
  ReadOutcome outcome{ReadStatus::not_a_file, EINVAL};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    // Reads of a regular file never wait; the flag only kept the open from it.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    outcome = posix::read_fd(fd, max_bytes, bytes);
  }
  ::close(fd);
  return outcome;
}

// Makes an empty file under a temporary name in the same directory; the real name is untouched
// until commit(). The members are set only once that file exists.
FileError NewFile::create(const HeldDir& dir, std::string name) {
  if (!dir.is_open()) return file_error(dir.open_errno() ? dir.open_errno() : EBADF);
  // One file at a time: the last must be committed, kept or discarded first.
  if (is_open() || !temp_name_.empty()) return file_error(EBUSY);

  // What stands at the name now, never followed.
  struct stat st {};
  bool keep_mode = false;
  mode_t mode = 0;
  const int held = fd_of(dir.handle_);
  if (fstatat(held, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISDIR(st.st_mode)) return file_error(EISDIR);
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return {EACCES, kind_of(st.st_mode)};
    if (S_ISREG(st.st_mode) && st.st_nlink == 1) {
      // A rename needs write permission on the directory, not on the file it replaces, so without
      // this check a read-only file would be replaced.
      if (faccessat(held, name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0 &&
          errno == EACCES)
        return file_error(EACCES);
      keep_mode = true;
      // Only the permission bits carry over: 0100640 becomes 0640, and set-user-ID, set-group-ID
      // and sticky bits are dropped.
      mode = st.st_mode & 0777;
    }
  } else if (errno != ENOENT) {
    return file_error(errno);
  }

  if (dir_ != no_handle) ::close(fd_of(dir_));  // from the file made before
  dir_ = no_handle;
  // A descriptor of its own lets this object outlive the HeldDir it was given.
  const int dir_fd = fcntl(held, F_DUPFD_CLOEXEC, 0);
  if (dir_fd < 0) return file_error(errno);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temp = temp_name_for(name);
    // O_EXCL fails with EEXIST if the name is taken, even by a link, so no existing file is
    // opened; another name is then asked for.
    const int fd =
        openat(dir_fd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      const int err = errno;
      ::close(dir_fd);
      return file_error(err);
    }
    // fchmod is not cut by the umask, as the mode given to openat is.
    if (keep_mode) fchmod(fd, mode);
    dir_ = dir_fd;
    handle_ = fd;
    name_ = std::move(name);
    temp_name_ = std::move(temp);
    return {};
  }
  ::close(dir_fd);
  return file_error(EEXIST);
}

// The caller must close the stream before commit(), which then has no handle to close and would
// rename a file whose last bytes may still be buffered.
std::FILE* NewFile::open_stream() {
  std::FILE* fp = fdopen(fd_of(handle_), "wb");
  if (fp) handle_ = no_handle;  // the stream owns it now
  return fp;
}

// Goes on after short writes and returns 0 or an errno. A write that takes nothing counts as EIO,
// so the loop cannot spin.
int NewFile::write(const void* data, std::size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t put = ::write(fd_of(handle_), p, n);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return put < 0 ? errno : EIO;
    p += put;
    n -= static_cast<std::size_t>(put);
  }
  return 0;
}

// Closes before renaming, so an error that shows only at close leaves the old file in place. On
// failure temp_name_ stays set, and keep_partial() or discard() can still deal with the file.
FileError NewFile::commit() {
  if (temp_name_.empty()) return file_error(EBADF);
  if (handle_ != no_handle) {
    const int fd = fd_of(handle_);
    // Cleared before the close, so that a failed close is not tried again on a number that may by
    // then belong to another file.
    handle_ = no_handle;
    if (::close(fd) != 0 && errno != EINTR) return file_error(errno);
  }
  const int dir = fd_of(dir_);
  if (renameat(dir, temp_name_.c_str(), dir, name_.c_str()) != 0) return file_error(errno);
  temp_name_.clear();
  return {};
}

// Returns the name the fragment ends up under: for "a.txt" that is "a.txt.partial", or the
// temporary name if that one cannot be taken, or empty if there is no file.
std::string NewFile::keep_partial() {
  if (temp_name_.empty()) return {};
  close_handle();
  const int dir = fd_of(dir_);
  std::string kept = name_ + ".partial";
  // The fragment replaces an older fragment or a link, never a directory.
  struct stat st {};
  const bool free_name = fstatat(dir, kept.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
                         S_ISREG(st.st_mode) || S_ISLNK(st.st_mode);
  if (!free_name || renameat(dir, temp_name_.c_str(), dir, kept.c_str()) != 0) {
    kept = temp_name_;
    if (fstatat(dir, kept.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) kept.clear();  // gone
  }
  temp_name_.clear();
  return kept;
}

void NewFile::discard() {
  close_handle();
  // After commit() or keep_partial() the temporary name is empty, so nothing is removed.
  if (!temp_name_.empty()) unlinkat(fd_of(dir_), temp_name_.c_str(), 0);
  temp_name_.clear();
}

// Returns 0 or the errno, so a directory already there gives EEXIST. Others get no access.
int make_private_dir(const std::filesystem::path& path) {
  return ::mkdir(path.c_str(), 0750) == 0 ? 0 : errno;
}

}  // namespace platform
