// Paths are UTF-16 at the system's calls; the command line is read again in
// UTF-16, since main's arguments are in the ANSI code page.
#include "platform/utf8.h"

#include "platform/win32/win32.h"
// after windows.h, which it needs
#include <shellapi.h>

namespace platform {

std::filesystem::path path_of(std::string_view utf8) {
  return std::filesystem::path(win32::widen(utf8));
}

std::string utf8_of(const std::filesystem::path& path) {
  return win32::narrow(path.native());
}

Utf8Arguments::Utf8Arguments(int argc, char** argv) {
  int n = 0;
  if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &n)) {
    for (int i = 0; i < n; ++i) strings_.push_back(win32::narrow(wide[i]));
    LocalFree(wide);
  } else {
    strings_.assign(argv, argv + argc);  // no better text than main's
  }
  for (std::string& s : strings_) pointers_.push_back(s.data());
  pointers_.push_back(nullptr);
}

}  // namespace platform
