// Test support: a limit on the size of the files this process writes, until
// scope exit: a write past it fails as on a full disk.  POSIX systems have
// one for the process (setrlimit); Windows has none, and tests of a full
// disk skip there (`supported`).
#pragma once

#include <cstdint>

namespace testkit {

class FileSizeLimit {
 public:
#ifdef _WIN32
  static constexpr bool supported = false;
#else
  static constexpr bool supported = true;
#endif
  // A write past `bytes` fails with EFBIG, for root too (SIGXFSZ is ignored
  // meanwhile).  Throws std::runtime_error where not supported.
  explicit FileSizeLimit(std::uint64_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  std::uint64_t old_soft_ = 0;
  void (*old_handler_)(int) = nullptr;
};

}  // namespace testkit
