// The parts of dir_files.h that are the same on every system; the system
// calls are the backend's (backend.h, and its own dir_files.cpp).
#include "platform/dir_files_common.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <utility>

#include "platform/backend.h"
#include "platform/utf8.h"

namespace platform {

namespace {

bool same_ignoring_case(std::string_view a, std::string_view b) {
  // Folds only a..z, whatever the locale, so the bytes of accented UTF-8 letters must match
  // exactly.
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  // The sizes are compared first because std::equal takes its length from `a` alone and would read
  // past a shorter `b`.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return upper(x) == upper(y); });
}

}  // namespace

FileError file_error(int err) {
  return {err, std::strerror(err)};
}

std::string temp_name_for(const std::string& name) {
  static std::atomic<unsigned> counter{0};
  const auto ticks =
      static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  // The counter separates names made within one tick of the clock, the process number those of
  // processes running side by side.
  const unsigned long long mix =
      ticks ^ (backend::process_id() << 20) ^ (counter++ * 0x9E3779B9ULL);
  static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string tag;
  unsigned long long v = mix;
  // Base 36 digits, lowest first, always eight of them: a mix of 37 would give "11000000".
  for (int i = 0; i < 8; ++i, v /= 36) tag += digits[v % 36];
  // Long names are cut so the temporary name stays within the system's limit.
  return "." + name.substr(0, 200) + "." + tag + ".tmp";
}

void CaseMatch::consider(std::string_view entry) {
  if (entry == name_) exact_ = true;
  // Keeping the smallest match makes the order of the listing irrelevant: for "readme", the
  // entries "Readme" and "README" leave "README" either way.
  if (same_ignoring_case(entry, name_) && (match_.empty() || entry < match_))
    match_ = std::string(entry);
}

HeldDir::HeldDir(HeldDir&& other) noexcept
    : handle_(other.handle_), open_errno_(other.open_errno_), path_(std::move(other.path_)) {
  // The source must give the handle up, or both destructors would close it.
  other.handle_ = no_handle;
}

HeldDir& HeldDir::operator=(HeldDir&& other) noexcept {
  // Without this test, assigning an object to itself would close the handle it goes on holding.
  if (this != &other) {
    if (is_open()) backend::close_handle(handle_);
    handle_ = other.handle_;
    open_errno_ = other.open_errno_;
    path_ = std::move(other.path_);
    other.handle_ = no_handle;
  }
  return *this;
}

HeldDir::~HeldDir() {
  if (is_open()) backend::close_handle(handle_);
}

NewFile::~NewFile() {
  discard();
  if (dir_ != no_handle) backend::close_handle(dir_);
}

void NewFile::close_handle() {
  if (handle_ != no_handle) backend::close_handle(handle_);
  // Makes a second call do nothing and is_open() false.
  handle_ = no_handle;
}

std::string write_new_file(const std::filesystem::path& path, const void* data, std::size_t n) {
  const HeldDir dir(path.parent_path());
  NewFile file;
  if (FileError e = file.create(dir, utf8_of(path.filename())))
    return "cannot create " + utf8_of(path) + ": " + e.reason;
  // On this early return the destructor of `file` discards the temporary file.
  if (const int err = file.write(data, n))
    return "cannot write " + utf8_of(path) + ": " + std::strerror(err);
  if (FileError e = file.commit()) return "cannot write " + utf8_of(path) + ": " + e.reason;
  return {};
}

}  // namespace platform
