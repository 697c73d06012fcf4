// Output files by handle: the stream's open, the file's writes
// (output_file_common.cpp has the rest).  A named pipe (\\.\pipe\...) or
// device is a stream; a pipe nobody has opened is refused (the system says
// so at once).
#include "platform/output_file.h"

#include <cerrno>
#include <cstring>

#include "platform/backend.h"
#include "platform/utf8.h"
#include "platform/win32/win32.h"

namespace platform {

using win32::handle_of;

namespace backend {

// A pipe or a device: a name under \\.\ as pipes have, or a device's name
// in any folder.
bool names_a_stream(const std::filesystem::path& path) {
  const std::wstring& w = path.native();
  if (w.rfind(L"\\\\.\\", 0) == 0 || w.rfind(L"//./", 0) == 0) return true;
  return win32::is_device_name(utf8_of(path.filename()));
}

Handle open_stream(const std::filesystem::path& path, bool* seekable, std::string* error) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD e = GetLastError();
    if (error)
      *error = e == ERROR_PIPE_BUSY || e == ERROR_PIPE_NOT_CONNECTED
                   ? std::string("it is a FIFO that nothing reads")
                   : std::string(std::strerror(win32::errno_of(e)));
    return no_handle;
  }
  *seekable = GetFileType(h) == FILE_TYPE_DISK;
  return win32::from_handle(h);
}

}  // namespace backend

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

int append_to_file(const std::filesystem::path& path, std::string_view bytes) {
  // Never through a link at the name: a link there is refused.
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return ELOOP;
  HANDLE h = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_ALWAYS, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return win32::errno_of(GetLastError());
  if (GetFileType(h) != FILE_TYPE_DISK) {  // a pipe or a device at the name
    CloseHandle(h);
    return EINVAL;
  }
  DWORD put = 0;
  int err = 0;
  if (!WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr))
    err = win32::errno_of(GetLastError());
  else if (put != bytes.size())
    err = ENOSPC;
  if (!CloseHandle(h) && err == 0) err = win32::errno_of(GetLastError());
  return err;
}

}  // namespace platform
