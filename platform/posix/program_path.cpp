/*
 * Reads the running program's path from /proc/self/exe; empty on failure.
 */
#include "platform/program_path.h"

namespace platform {

std::filesystem::path program_path() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe;
}

}  // namespace platform
