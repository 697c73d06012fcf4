/*
 * Runs a program in a forked child and gathers its exit status, output and resource use. The
 * child's output goes to files in a scratch directory, not pipes, so the parent can simply wait:
 * no amount of output blocks the child on a reader. The files are read back after the child is
 * reaped and before the scratch directory goes.
 */
#include "process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace systest {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

ScratchDir::ScratchDir() {
  std::string pattern = (fs::temp_directory_path() / "bbs-system-XXXXXX").string();
  // mkdtemp overwrites the X's in place, so pattern holds the real name afterwards.
  if (!mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // The error_code form reports failure without throwing, which a destructor must not do.
  fs::remove_all(path_, ec);
}

ProcessResult run_process(const ProcessSpec& spec) {
  ScratchDir io;
  const fs::path out_path = io.path() / "stdout", err_path = io.path() / "stderr";
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) throw std::system_error(errno, std::generic_category(), "fork");
  if (pid == 0) {
    const int null_in = open("/dev/null", O_RDONLY);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // _exit skips the exit handlers and stdio buffers inherited from the parent, which would
    // otherwise run or be flushed twice.
    if (null_in < 0 || out < 0 || err < 0) _exit(126);
    dup2(null_in, 0), dup2(out, 1), dup2(err, 2);
    close(null_in), close(out), close(err);
    if (!spec.dir.empty() && chdir(spec.dir.c_str()) != 0) _exit(126);
    if (spec.in_child) {
      const int code = spec.in_child();
      if (code != 0) _exit(code);
    }
    std::vector<char*> argv;
    for (const auto& a : spec.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (spec.started) spec.started(pid);
  int status = 0;
  rusage usage{};
  // A signal handled by the parent can interrupt the wait; only other errors are fatal.
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) throw std::system_error(errno, std::generic_category(), "wait4");
  }
  ProcessResult r;
  r.wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  // Seconds and microseconds are summed separately: 1 s + 700000 us user and 0 s + 600000 us
  // system give 2.3.
  r.cpu_s = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  r.peak_rss_kb = usage.ru_maxrss;
  r.out = read_file(out_path);
  r.err = read_file(err_path);
  return r;
}

}  // namespace systest
