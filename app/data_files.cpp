/*
 * Derives candidate directories from the running program's path and probes them in order, so the
 * first match wins. An unknown program path gives an empty list, and every search over it then
 * yields an empty path. Disk checks report through an error_code, so a directory that cannot be
 * examined counts as no match.
 */
#include "app/data_files.h"

#include "platform/program_path.h"
#include "platform/utf8.h"

namespace data_files {

std::filesystem::path program_dir() {
  const std::filesystem::path exe = platform::program_path();
  return exe.empty() ? exe : exe.parent_path();
}

std::vector<std::filesystem::path> search_dirs(const std::filesystem::path& dir) {
  if (dir.empty()) return {};
  // A program in /opt/x/bin gives /opt/x here.
  const std::filesystem::path up = dir.parent_path();
  return {up / "share" / BBS_DATA_NAME, dir, up / "data"};
}

std::filesystem::path find(std::string_view name, const std::vector<std::filesystem::path>& dirs) {
  for (const std::filesystem::path& d : dirs) {
    std::error_code ec;
    std::filesystem::path p = d / platform::path_of(name);
    if (std::filesystem::is_regular_file(p, ec)) return p;
  }
  return {};
}

std::filesystem::path first_dir(const std::vector<std::filesystem::path>& dirs) {
  for (const std::filesystem::path& d : dirs) {
    std::error_code ec;
    if (std::filesystem::is_directory(d, ec)) return d;
  }
  return {};
}

std::filesystem::path locate(std::string_view name) {
  const std::vector<std::filesystem::path> dirs = search_dirs();
  std::filesystem::path found = find(name, dirs);
  if (!found.empty()) return found;
  return dirs.empty() ? platform::path_of(name) : dirs.front() / platform::path_of(name);
}

}  // namespace data_files
