// Test support: a program as a process on a POSIX system (fork and exec),
// its output through files in a scratch folder.  Safe to call from several
// threads at once.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "file_size_limit.h"
#include "program_run.h"
#include "testkit.h"

extern char** environ;

namespace testkit {
namespace {

std::string whole_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// This process's environment with `env` set, as "NAME=VALUE" strings.
std::vector<std::string> environment_with(
    const std::vector<std::pair<std::string, std::string>>& env) {
  std::vector<std::string> entries;
  for (char** e = environ; *e; ++e) {
    const std::string_view entry(*e);
    bool replaced = false;
    for (const auto& [name, value] : env)
      replaced = replaced || (entry.size() > name.size() && entry.starts_with(name) &&
                              entry[name.size()] == '=');
    if (!replaced) entries.emplace_back(entry);
  }
  for (const auto& [name, value] : env) entries.push_back(name + "=" + value);
  return entries;
}

std::vector<char*> pointers_to(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// In the child, between fork and exec: only calls that are safe there while
// other threads of the test run (no allocation), and _exit with 126 when
// the run cannot be set up (127 when exec fails), as a shell does.
[[noreturn]] void become(const char* program, char* const* argv, char* const* envp,
                         const RunOptions& options, const char* out_path, const char* err_path) {
  const int in = open("/dev/null", O_RDONLY);
  const int out = open(out_path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int err = open(err_path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (in < 0 || out < 0 || err < 0) _exit(126);
  dup2(in, 0), dup2(out, 1), dup2(err, 2);
  close(in), close(out), close(err);
  if (!options.dir.empty() && chdir(options.dir.c_str()) != 0) _exit(126);
  std::optional<FileSizeLimit> limit;  // in force while exec runs the program
  try {
    if (options.file_size_limit_bytes) limit.emplace(options.file_size_limit_bytes);
  } catch (const std::exception&) {
    _exit(126);
  }
  execve(program, argv, envp);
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
  std::vector<std::string> arg_strings{program.string()};
  arg_strings.insert(arg_strings.end(), args.begin(), args.end());
  std::vector<std::string> env_strings = environment_with(options.env);
  const std::vector<char*> argv = pointers_to(arg_strings), envp = pointers_to(env_strings);
  const pid_t pid = fork();
  if (pid < 0) throw std::system_error(errno, std::generic_category(), "fork");
  if (pid == 0) {
    become(program.c_str(), argv.data(), envp.data(), options, out_path.c_str(), err_path.c_str());
  }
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
