// Directories held open and files that take their names only when complete,
// on Windows.  The directory's handle is held (sharing delete, so it may
// still be renamed) and names are looked up under the path the system gives
// for that handle at each use: a directory renamed, or a link planted at its
// old path, does not redirect them.  What stands at a name is looked at
// without following a symbolic link or junction; such a link, like a hard
// link of some other file, is replaced by the new file when it is committed
// (MoveFileExW), never written through.
#include "platform/dir_files.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/dir_files_common.h"
#include "platform/win32/read_handle.h"
#include "platform/win32/win32.h"

namespace platform {

namespace win32 {

bool is_device_name(std::string_view name) {
  std::string base(name.substr(0, name.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  static const char* const fixed[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (const char* d : fixed)
    if (base == d) return true;
  return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
         base[3] >= '0' && base[3] <= '9';
}

}  // namespace win32

namespace {

using win32::is_device_name;

using win32::handle_of;

FileError last_error() {
  return file_error(win32::last_errno());
}

// The directory's path now, from its handle; empty when the system cannot
// say.
std::wstring path_of(Handle dir) {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetFinalPathNameByHandleW(handle_of(dir), buf.data(),
                                              static_cast<DWORD>(buf.size()), FILE_NAME_NORMALIZED);
    if (n == 0) return {};
    if (n < buf.size()) {
      buf.resize(n);
      return buf;
    }
    buf.resize(n + 1);
  }
}

Handle open_dir(const std::wstring& path) {
  HANDLE h = CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  return h == INVALID_HANDLE_VALUE ? no_handle : win32::from_handle(h);
}

// What stands at `path`, never followed.
struct Entry {
  bool exists = false;
  bool directory = false;
  bool link = false;  // a symbolic link or junction
  bool read_only = false;
  DWORD links = 1;  // hard links of a file
};

Entry entry_at(const std::wstring& path, int* err) {
  Entry e;
  HANDLE h = CreateFileW(
      path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const int e_no = win32::last_errno();
    *err = e_no == ENOENT ? 0 : e_no;
    return e;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  const bool ok = GetFileInformationByHandle(h, &info);
  *err = ok ? 0 : win32::last_errno();
  CloseHandle(h);
  if (!ok) return e;
  e.exists = true;
  e.link = info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
  e.directory = !e.link && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  e.read_only = info.dwFileAttributes & FILE_ATTRIBUTE_READONLY;
  e.links = info.nNumberOfLinks;
  return e;
}

}  // namespace

HeldDir::HeldDir(const std::filesystem::path& path) : path_(path) {
  handle_ = open_dir(path.empty() ? std::wstring(L".") : path.wstring());
  if (handle_ == no_handle) open_errno_ = win32::last_errno();
}

std::string HeldDir::match_ignoring_case(std::string_view name) const {
  std::string exact(name);
  if (!is_open()) return exact;
  const std::wstring dir = path_of(handle_);
  if (dir.empty()) return exact;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(win32::join(dir, "*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return exact;
  CaseMatch match(exact);
  do {
    match.consider(win32::narrow(found.cFileName));
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return match.result();
}

bool HeldDir::has(const std::string& name) const {
  if (!is_open()) return false;
  const std::wstring dir = path_of(handle_);
  return !dir.empty() &&
         GetFileAttributesW(win32::join(dir, name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

ReadOutcome HeldDir::read_file(const std::string& name, std::size_t max_bytes,
                               std::string& bytes) const {
  if (!is_open()) return {ReadStatus::cannot_open, open_errno_ ? open_errno_ : EBADF};
  if (is_device_name(name)) return {ReadStatus::not_a_file, EINVAL};
  const std::wstring dir = path_of(handle_);
  if (dir.empty()) return {ReadStatus::cannot_open, win32::last_errno()};
  HANDLE file =
      CreateFileW(win32::join(dir, name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {ReadStatus::cannot_open, win32::last_errno()};
  ReadOutcome outcome{ReadStatus::not_a_file, EINVAL};
  if (GetFileType(file) == FILE_TYPE_DISK) outcome = win32::read_handle(file, max_bytes, bytes);
  CloseHandle(file);
  return outcome;
}

FileError NewFile::create(const HeldDir& dir, std::string name) {
  if (!dir.is_open()) return file_error(dir.open_errno() ? dir.open_errno() : EBADF);
  if (is_open() || !temp_name_.empty()) return file_error(EBUSY);
  if (is_device_name(name)) return {EACCES, "a device stands at the name"};

  const std::wstring dir_path = path_of(dir.handle_);
  if (dir_path.empty()) return last_error();
  int err = 0;
  const Entry at_name = entry_at(win32::join(dir_path, name), &err);
  if (err) return file_error(err);
  if (at_name.directory) return file_error(EISDIR);
  if (at_name.exists && !at_name.link && at_name.links == 1 && at_name.read_only)
    return file_error(EACCES);

  if (dir_ != no_handle) CloseHandle(handle_of(dir_));  // from the file made before
  dir_ = open_dir(dir_path);
  if (dir_ == no_handle) return last_error();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temp = temp_name_for(name);
    HANDLE h = CreateFileW(win32::join(dir_path, temp).c_str(), GENERIC_WRITE, 0, nullptr,
                           CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      return last_error();
    }
    handle_ = win32::from_handle(h);
    name_ = std::move(name);
    temp_name_ = std::move(temp);
    return {};
  }
  return file_error(EEXIST);
}

std::FILE* NewFile::open_stream() {
  const int fd = _open_osfhandle(handle_, _O_WRONLY | _O_BINARY);
  if (fd < 0) return nullptr;
  std::FILE* fp = _fdopen(fd, "wb");
  if (!fp) {
    // The descriptor owns the handle now; give it back without closing it.
    HANDLE again = nullptr;
    DuplicateHandle(GetCurrentProcess(), handle_of(handle_), GetCurrentProcess(), &again, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    _close(fd);
    handle_ = again ? win32::from_handle(again) : no_handle;
    errno = ENOMEM;
    return nullptr;
  }
  handle_ = no_handle;  // the stream owns it now
  return fp;
}

int NewFile::write(const void* data, std::size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30));
    DWORD put = 0;
    if (!WriteFile(handle_of(handle_), p, chunk, &put, nullptr)) return win32::last_errno();
    if (put == 0) return EIO;
    p += put;
    n -= put;
  }
  return 0;
}

FileError NewFile::commit() {
  if (temp_name_.empty()) return file_error(EBADF);
  if (handle_ != no_handle) {
    const HANDLE h = handle_of(handle_);
    handle_ = no_handle;
    if (!CloseHandle(h)) return last_error();
  }
  const std::wstring dir = path_of(dir_);
  if (dir.empty()) return last_error();
  if (!MoveFileExW(win32::join(dir, temp_name_).c_str(), win32::join(dir, name_).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return last_error();
  temp_name_.clear();
  return {};
}

std::string NewFile::keep_partial() {
  if (temp_name_.empty()) return {};
  close_handle();
  const std::wstring dir = path_of(dir_);
  std::string kept = name_ + ".partial";
  if (dir.empty()) {
    temp_name_.clear();
    return {};
  }
  // The fragment replaces an older fragment or a link, never a directory.
  int err = 0;
  const Entry at_kept = entry_at(win32::join(dir, kept), &err);
  const bool free_name = !err && !at_kept.directory;
  if (!free_name || !MoveFileExW(win32::join(dir, temp_name_).c_str(),
                                 win32::join(dir, kept).c_str(), MOVEFILE_REPLACE_EXISTING)) {
    kept = temp_name_;
    if (GetFileAttributesW(win32::join(dir, kept).c_str()) == INVALID_FILE_ATTRIBUTES)
      kept.clear();  // gone
  }
  temp_name_.clear();
  return kept;
}

void NewFile::discard() {
  close_handle();
  if (!temp_name_.empty()) {
    const std::wstring dir = path_of(dir_);
    if (!dir.empty()) DeleteFileW(win32::join(dir, temp_name_).c_str());
  }
  temp_name_.clear();
}

int make_private_dir(const std::filesystem::path& path) {
  return CreateDirectoryW(path.c_str(), nullptr) ? 0 : win32::last_errno();
}

}  // namespace platform
