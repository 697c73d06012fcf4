// Where the data shipped with the programs and tools lives: the tunes, the
// settings file and the default show.  Nothing is compiled in from the
// source tree; every place is found from the running program's own file, so
// an install under any prefix, a copied folder and the build tree all work.
// The directories are searched in this order:
//   1. PROGRAM_DIR/../share/bbsport   an install (bin/ and share/ of one prefix)
//   2. PROGRAM_DIR                    files lying beside the program
//   3. PROGRAM_DIR/../data            the build tree (build/PRESET/bin and build/PRESET/data)
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace data_files {

// The directory of the running program (/proc/self/exe), or empty when the
// system does not say.
std::filesystem::path program_dir();

// The search order above for a program in `dir` (empty: no directories).
std::vector<std::filesystem::path> search_dirs(const std::filesystem::path& dir);
inline std::vector<std::filesystem::path> search_dirs() {
  return search_dirs(program_dir());
}

// The first regular file called `name` in the directories, or empty.
std::filesystem::path find(std::string_view name, const std::vector<std::filesystem::path>& dirs);
inline std::filesystem::path find(std::string_view name) {
  return find(name, search_dirs());
}

// The first of the directories that exists, or empty: the one place the
// interview programs look in for their tunes after the current directory.
std::filesystem::path first_dir(const std::vector<std::filesystem::path>& dirs);
inline std::filesystem::path first_dir() {
  return first_dir(search_dirs());
}

// The file `name` as found, else where an install keeps it (so that the
// message of a failed open names the place), else `name` itself.
std::filesystem::path locate(std::string_view name);

}  // namespace data_files
