// Test support: a symbolic link made as the system makes one.  POSIX
// systems through std::filesystem; Windows through CreateSymbolicLinkW, for
// mingw-w64's std::filesystem makes none there.
#pragma once

#include <filesystem>
#include <string>

namespace testkit {

// A link at `link` to `target` (a name relative to the link's folder, or a
// full path).  Returns why it could not be made; empty when it was.
std::string make_symlink(const std::filesystem::path& target, const std::filesystem::path& link);

}  // namespace testkit
