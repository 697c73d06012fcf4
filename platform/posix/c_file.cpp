/*
 * Opens a C stream by path; null on failure, with errno set.
 */
#include "platform/c_file.h"

namespace platform {

std::FILE* open_c_file(const std::filesystem::path& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

}  // namespace platform
