// Test support: a program as a process on a POSIX system (fork and exec),
// its output through files in a scratch folder.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "file_size_limit.h"
#include "program_run.h"
#include "testkit.h"

namespace testkit {
namespace {

std::string whole_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// In the child, between fork and exec: only what is safe there, and _exit
// with 126 when the run cannot be set up (127 when exec fails), as a shell.
[[noreturn]] void become(const std::filesystem::path& program, const std::vector<std::string>& args,
                         const RunOptions& options, const std::filesystem::path& out_path,
                         const std::filesystem::path& err_path) {
  const int in = open("/dev/null", O_RDONLY);
  const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (in < 0 || out < 0 || err < 0) _exit(126);
  dup2(in, 0), dup2(out, 1), dup2(err, 2);
  close(in), close(out), close(err);
  if (!options.dir.empty() && chdir(options.dir.c_str()) != 0) _exit(126);
  for (const auto& [name, value] : options.env) {
    if (setenv(name.c_str(), value.c_str(), 1) != 0) _exit(126);
  }
  std::optional<FileSizeLimit> limit;  // in force while exec runs the program
  try {
    if (options.file_size_limit_bytes) limit.emplace(options.file_size_limit_bytes);
  } catch (const std::exception&) {
    _exit(126);
  }
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  _exit(127);
}

}  // namespace

ProgramRun run_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                       const RunOptions& options) {
  if (access(program.c_str(), X_OK) != 0) {
    throw std::runtime_error(program.string() + ": not a program that can be run");
  }
  TempDir io;
  const std::filesystem::path out_path = io.path() / "stdout", err_path = io.path() / "stderr";
  const pid_t pid = fork();
  if (pid < 0) throw std::system_error(errno, std::generic_category(), "fork");
  if (pid == 0) become(program, args, options, out_path, err_path);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw std::system_error(errno, std::generic_category(), "waitpid");
  }
  ProgramRun r;
  if (WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
  r.out = whole_file(out_path);
  r.err = whole_file(err_path);
  return r;
}

}  // namespace testkit
