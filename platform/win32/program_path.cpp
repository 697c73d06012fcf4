// The program's own file from the system's module table.
#include "platform/program_path.h"

#include "platform/win32/win32.h"

namespace platform {

std::filesystem::path program_path() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    if (n < buf.size()) {
      buf.resize(n);
      return std::filesystem::path(buf);
    }
    if (buf.size() >= 32768) return {};  // longer than any path the system takes
    buf.resize(buf.size() * 2);
  }
}

}  // namespace platform
