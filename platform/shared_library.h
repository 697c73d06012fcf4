// Code loaded while the program runs: a function of a shared library (a
// `.so`, a `.dll`) opened by its path.  A library once opened stays loaded
// until the program ends, so what it made may be used for the rest of the
// run.
#pragma once

#include <filesystem>
#include <string>

namespace platform {

// The address of `function` in the library at `path`, opened (once) with
// every symbol it needs bound at once; nullptr with the reason in `*error`
// when the library cannot be opened or has no such function.
void* library_function(const std::filesystem::path& path, const char* function, std::string* error);

}  // namespace platform
