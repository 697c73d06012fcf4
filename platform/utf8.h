// Text is UTF-8 inside the programs, on every system; these are the one
// place where it becomes a path or an argument list and back.  A path made
// from a string goes through path_of, and a path shown in a message, a log
// or a file goes through utf8_of, never through path's own conversions
// (which on Windows are the ANSI code page's).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The path that the UTF-8 text `utf8` names.
std::filesystem::path path_of(std::string_view utf8);
// `path` as UTF-8 text.
std::string utf8_of(const std::filesystem::path& path);

// The program's command-line arguments as UTF-8, in the form main() had
// them: on Windows from the system's UTF-16 command line (main's own are in
// the ANSI code page, where most letters are lost), elsewhere main's.
class Utf8Arguments {
 public:
  Utf8Arguments(int argc, char** argv);
  Utf8Arguments(const Utf8Arguments&) = delete;
  Utf8Arguments& operator=(const Utf8Arguments&) = delete;

  int argc() const { return static_cast<int>(strings_.size()); }
  // argv()[argc()] is null, as main's is.
  char** argv() { return pointers_.data(); }

 private:
  std::vector<std::string> strings_;
  std::vector<char*> pointers_;
};

}  // namespace platform
