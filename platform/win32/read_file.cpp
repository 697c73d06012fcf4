// Reading a file whole, within a limit.
#include "platform/read_file.h"

#include <cerrno>
#include <cstdint>

#include "platform/win32/read_handle.h"

namespace platform {

namespace win32 {

// The caller keeps ownership of `file`. `bytes` is untouched when the early checks refuse, but
// holds what was read so far after a later failure.
ReadOutcome read_handle(HANDLE file, std::size_t max_bytes, std::string& bytes) {
  BY_HANDLE_FILE_INFORMATION info{};
  const bool disk = GetFileType(file) == FILE_TYPE_DISK;
  if (disk && GetFileInformationByHandle(file, &info)) {
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return {ReadStatus::directory, EISDIR};
    const std::uint64_t size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    if (size > max_bytes) return {ReadStatus::too_big, EFBIG};
  }
  bytes.clear();
  char buf[64 * 1024];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(file, buf, sizeof buf, &n, nullptr)) {
      const DWORD error = GetLastError();
      // A pipe whose writer has closed reports an error rather than zero bytes; both count as a
      // normal end.
      if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) break;  // the writer's end
      return {ReadStatus::failed, errno_of(error)};
    }
    if (n == 0) break;
    // Needed besides the size check, since a pipe has no size and a file may grow. With max_bytes
    // 100000 and 65536 held, 34465 more makes 100001 and is refused; 34464 would just fit.
    if (bytes.size() + n > max_bytes) return {ReadStatus::too_big, EFBIG};
    bytes.append(buf, n);
  }
  return {};
}

}  // namespace win32

// A pipe or a device is read only when asked for a stream; its deadline is
// not kept yet (the read waits for the writer's end).
ReadOutcome read_whole_file(const std::filesystem::path& path, std::size_t max_bytes,
                            std::string& bytes, std::optional<Deadline> stream_until) {
  // CreateFileW below cannot open a directory without FILE_FLAG_BACKUP_SEMANTICS, so it is
  // recognised first. Invalid attributes pass through, leaving CreateFileW to supply the error.
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return {ReadStatus::directory, EISDIR};
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {ReadStatus::cannot_open, win32::last_errno()};
  const DWORD type = GetFileType(file);
  if (type != FILE_TYPE_DISK && !stream_until) {
    CloseHandle(file);
    return {ReadStatus::not_a_file, EINVAL, type == FILE_TYPE_PIPE ? "FIFO" : "device"};
  }
  const ReadOutcome outcome = win32::read_handle(file, max_bytes, bytes);
  CloseHandle(file);
  return outcome;
}

}  // namespace platform
