// Test support: a symbolic link on Windows, to a file.  Without the
// privilege (an administrator's, or developer mode) the system makes none.
#include <string>

#include "platform/win32/win32.h"
#include "symlink.h"

namespace testkit {

std::string make_symlink(const std::filesystem::path& target, const std::filesystem::path& link) {
  if (CreateSymbolicLinkW(link.c_str(), target.c_str(),
                          SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
    return "";
  }
  return "CreateSymbolicLinkW failed with error " + std::to_string(GetLastError());
}

}  // namespace testkit
