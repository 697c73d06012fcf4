/*
 * Loads a DLL and finds one function in it; each failure returns null and writes its reason
 * through `error`, which must therefore not be null.
 */
#include "platform/shared_library.h"

#include <cstring>

#include "platform/win32/win32.h"

namespace platform {

void* library_function(const std::filesystem::path& path, const char* function,
                       std::string* error) {
  // The library's own folder is searched for the libraries it needs.
  HMODULE library = LoadLibraryExW(path.wstring().c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (library == nullptr) {
    *error = std::strerror(win32::last_errno());
    return nullptr;
  }
  FARPROC address = GetProcAddress(library, function);
  if (address == nullptr) {
    *error = std::string("no function ") + function;
    return nullptr;
  }
  void* out = nullptr;
  // The address is copied byte by byte, so both pointer kinds must have one size.
  static_assert(sizeof out == sizeof address);
  std::memcpy(&out, &address, sizeof out);
  return out;
}

}  // namespace platform
