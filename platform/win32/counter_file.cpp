/*
 * Reads a counter from a small file, works out the next one with count_after, writes it back over
 * the old text and returns it. An exclusive lock is held from before the read until after the
 * write, so two processes locking the same file cannot both take one number. Failure returns 0,
 * with the reason in `why` if given.
 */
#include "platform/counter_file.h"

#include <cstring>

#include "platform/counter_file_common.h"
#include "platform/win32/win32.h"

namespace platform {

int next_count(const std::filesystem::path& path, int max, std::string* why) {
  // FILE_FLAG_OPEN_REPARSE_POINT: a symbolic link or junction at the path is
  // opened itself, and refused below, rather than followed.
  HANDLE h = CreateFileW(path.wstring().c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  auto fail = [&](int err) {
    if (why) *why = std::strerror(err);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    return 0;
  };
  if (h == INVALID_HANDLE_VALUE) return fail(win32::last_errno());
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info)) return fail(win32::last_errno());
  if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return fail(ELOOP);
  OVERLAPPED whole{};
  if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole))
    return fail(win32::last_errno());
  char buf[count_bytes];
  DWORD got = 0;
  // A failed read counts as an empty file, the same as one OPEN_ALWAYS has just created.
  if (!ReadFile(h, buf, sizeof buf, &got, nullptr)) got = 0;
  const NextCount next = count_after({buf, got}, max);
  const std::string& text = next.text;
  DWORD put = 0;
  LARGE_INTEGER start{};
  // Reading moved the file pointer, hence the seek to 0; SetEndOfFile drops the tail of a longer
  // old text.
  const bool ok = SetFilePointerEx(h, start, nullptr, FILE_BEGIN) &&
                  WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &put, nullptr) &&
                  put == text.size() && SetEndOfFile(h);
  const int err = ok ? 0 : win32::last_errno();
  UnlockFileEx(h, 0, MAXDWORD, MAXDWORD, &whole);
  CloseHandle(h);
  if (!ok) {
    if (why) *why = std::strerror(err);
    return 0;
  }
  return next.value;
}

}  // namespace platform
