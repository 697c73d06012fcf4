// The path's UTF-16 name and a wide mode: std::fopen would take the name in
// the system's ANSI code page.
#include "platform/c_file.h"

#include <string>

namespace platform {

std::FILE* open_c_file(const std::filesystem::path& path, const char* mode) {
  const std::wstring wide_mode(mode, mode + std::char_traits<char>::length(mode));
  return _wfopen(path.c_str(), wide_mode.c_str());
}

}  // namespace platform
