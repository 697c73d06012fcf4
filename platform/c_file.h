// A C stream on a file named by a path, whatever letters the path has.
#pragma once

#include <cstdio>
#include <filesystem>

namespace platform {

// As std::fopen, with `path` as the system names it.
std::FILE* open_c_file(const std::filesystem::path& path, const char* mode);

}  // namespace platform
