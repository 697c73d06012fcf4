// Test support: a program of the build run as its own process, as a user
// starts it, the same on POSIX systems and Windows: its arguments handed
// over as they are (no shell between, so nothing to quote), its current
// folder, variables added to its environment, nothing on its standard
// input, and its standard output and error read back whole, as text (a
// Windows program's CR LF line ends are read as '\n').
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace testkit {

struct RunOptions {
  std::filesystem::path dir;  // its current folder; empty: this process's
  std::vector<std::pair<std::string, std::string>> env;  // set for the program alone
  // A limit on the size of the files the program writes (0: none): a write
  // past it fails as on a full disk.  POSIX systems alone have one
  // (FileSizeLimit::supported); elsewhere a limit throws std::runtime_error.
  std::uint64_t file_size_limit_bytes = 0;
};

struct ProgramRun {
  int exit_code = -1;  // -1: ended by a signal
  std::string out, err;
};

// Runs `program` (a path, as CMake's $<TARGET_FILE:...> gives it, with the
// system's suffix for programs) with `args` (UTF-8) and waits for its end.
// Throws std::runtime_error when it cannot be started.  Threads may run
// programs at the same time.
ProgramRun run_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                       const RunOptions& options = {});

}  // namespace testkit
