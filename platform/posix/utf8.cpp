// Paths and arguments are bytes here, taken to be UTF-8 as they are.
#include "platform/utf8.h"

namespace platform {

std::filesystem::path path_of(std::string_view utf8) {
  return std::filesystem::path(std::string(utf8));
}

std::string utf8_of(const std::filesystem::path& path) {
  return path.string();
}

Utf8Arguments::Utf8Arguments(int argc, char** argv) : strings_(argv, argv + argc) {
  for (std::string& s : strings_) pointers_.push_back(s.data());
  pointers_.push_back(nullptr);
}

}  // namespace platform
