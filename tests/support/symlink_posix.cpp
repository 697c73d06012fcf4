// Test support: a symbolic link on a POSIX system.
#include <system_error>

#include "symlink.h"

namespace testkit {

std::string make_symlink(const std::filesystem::path& target, const std::filesystem::path& link) {
  std::error_code ec;
  std::filesystem::create_symlink(target, link, ec);
  return ec ? ec.message() : "";
}

}  // namespace testkit
