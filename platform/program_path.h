// Where the running program's file is.
#pragma once

#include <filesystem>

namespace platform {

// The program's own file, links resolved; empty when the system cannot say.
std::filesystem::path program_path();

}  // namespace platform
