// Running a program of the build as its own process, as a user would: its
// arguments, its current directory, its standard output and error, its exit
// status and what it used (wall time, CPU time, peak memory).
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace systest {

struct ProcessSpec {
  std::vector<std::string> argv;  // argv[0] is the program's path
  std::filesystem::path dir;      // its current directory
  // Runs in the child after the directory change, before exec.  Returns 0, or
  // an exit code for the child to end with instead of running the program.
  std::function<int()> in_child;
  // Runs in the parent once the child has started (to signal it, say).
  std::function<void(int pid)> started;
};

struct ProcessResult {
  int exit_code = -1;  // -1 when ended by a signal
  int signal = 0;
  std::string out, err;
  double wall_s = 0, cpu_s = 0;
  long peak_rss_kb = 0;
};

ProcessResult run_process(const ProcessSpec& spec);

// The whole of a file, or an empty string when it cannot be read.
std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& bytes);

// A fresh directory under the system's temporary directory, removed (with
// what is in it) at scope exit.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace systest
