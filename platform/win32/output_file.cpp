// Output files by handle.  A named pipe (\\.\pipe\...) or device is a
// stream; a pipe nobody has opened is refused (the system says so at once).
#include "platform/output_file.h"

#include <cerrno>
#include <cstring>

#include "platform/win32/win32.h"

namespace platform {

using win32::handle_of;

OutputFile::~OutputFile() {
  close();
}

bool OutputFile::open(const std::filesystem::path& path, std::string* error) {
  close();
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    if (error) *error = "not a file";
    return false;
  }
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD e = GetLastError();
    if (error)
      *error = e == ERROR_PIPE_BUSY || e == ERROR_PIPE_NOT_CONNECTED
                   ? std::string("it is a FIFO that nothing reads")
                   : std::string(std::strerror(win32::errno_of(e)));
    return false;
  }
  handle_ = win32::from_handle(h);
  seekable_ = GetFileType(h) == FILE_TYPE_DISK;
  return true;
}

long OutputFile::write_at(std::uint64_t offset, const void* data, std::size_t n) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD put = 0;
  if (!WriteFile(handle_of(handle_), data, static_cast<DWORD>(n), &put, &at)) {
    errno = win32::last_errno();
    return -1;
  }
  return static_cast<long>(put);
}

bool OutputFile::truncate(std::uint64_t size) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
  if (SetFileInformationByHandle(handle_of(handle_), FileEndOfFileInfo, &end, sizeof end))
    return true;
  errno = win32::last_errno();
  return false;
}

int OutputFile::close() {
  if (handle_ == no_handle) return 0;
  const bool ok = CloseHandle(handle_of(handle_));
  handle_ = no_handle;
  return ok ? 0 : win32::last_errno();
}

bool append_to_file(const std::filesystem::path& path, std::string_view bytes) {
  // Never through a link at the name: a link there is refused.
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return false;
  HANDLE h = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_ALWAYS, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD put = 0;
  const bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) &&
                  put == bytes.size();
  return CloseHandle(h) && ok;
}

}  // namespace platform
