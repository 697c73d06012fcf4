// Whole-process measurements of a program on a pseudo-terminal of 80 x 25
// (or larger), for scripts/bench.
//
//   pty_probe startup TEXT -- PROGRAM ARGS...
//       milliseconds from the start of the process until TEXT has appeared
//       in its output (the first presented frame holds it)
//   pty_probe idle SECONDS TEXT -- PROGRAM ARGS...
//       once TEXT has appeared (the program waits for a key), the CPU time
//       the process uses in the next SECONDS, as a fraction of them, and the
//       bytes it writes meanwhile
//
// The probe answers the terminal's device-attributes query (ESC [ c) as an
// xterm without sixel would, so a program that asks its terminal at start
// is measured as it starts in a real terminal, not after its wait for a
// terminal that never answers.
//
// One line of "key value" pairs goes to standard output; the program is
// ended with SIGTERM afterwards.  Exit code 1 when TEXT never appears.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/process_time.h"

namespace {

using bench::Clock;
using bench::cpu_seconds;
using bench::seconds_since;

struct Child {
  pid_t pid = -1;
  int master = -1;
};

// Answers each device-attributes query in `seen` that ends after `old_size`
// (what had been read before the last read).
void answer_queries(const Child& c, const std::string& seen, std::size_t old_size) {
  static constexpr char query[] = "\x1b[c";
  static constexpr char reply[] = "\x1b[?62;22c";
  const std::size_t from = old_size > 2 ? old_size - 2 : 0;
  for (std::size_t at = seen.find(query, from); at != std::string::npos;
       at = seen.find(query, at + 1)) {
    if (write(c.master, reply, sizeof reply - 1) < 0) break;
  }
}

Child spawn(char** argv) {
  Child c;
  c.master = posix_openpt(O_RDWR | O_NOCTTY);
  if (c.master < 0 || grantpt(c.master) != 0 || unlockpt(c.master) != 0) {
    std::perror("pty");
    std::exit(2);
  }
  winsize size{};
  size.ws_col = 100;
  size.ws_row = 30;
  const char* slave_name = ptsname(c.master);
  c.pid = fork();
  if (c.pid == 0) {
    setsid();
    const int slave = open(slave_name, O_RDWR);
    if (slave < 0) _exit(126);
    ioctl(slave, TIOCSCTTY, 0);
    ioctl(slave, TIOCSWINSZ, &size);
    dup2(slave, 0), dup2(slave, 1), dup2(slave, 2);
    if (slave > 2) close(slave);
    close(c.master);
    setenv("TERM", "xterm-256color", 1);
    execvp(argv[0], argv);
    _exit(127);
  }
  return c;
}

// Reads output until `text` has appeared or `limit_s` has passed; returns
// whether it appeared.  `bytes` counts what was read.
bool read_until(const Child& c, const std::string& text, double limit_s, std::string& seen,
                std::size_t& bytes) {
  const auto start = Clock::now();
  char buf[4096];
  while (seconds_since(start) < limit_s) {
    if (!text.empty() && seen.find(text) != std::string::npos) return true;
    pollfd p{c.master, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) continue;
    const ssize_t n = read(c.master, buf, sizeof buf);
    if (n <= 0) return false;
    bytes += static_cast<std::size_t>(n);
    const std::size_t old_size = seen.size();
    seen.append(buf, static_cast<std::size_t>(n));
    answer_queries(c, seen, old_size);
    if (text.empty()) return true;
  }
  return seen.find(text) != std::string::npos;
}

void finish(const Child& c) {
  kill(c.pid, SIGTERM);
  // Keep draining so that the program's restore output does not block it.
  char buf[4096];
  const auto start = Clock::now();
  int status = 0;
  while (waitpid(c.pid, &status, WNOHANG) == 0 && seconds_since(start) < 5) {
    pollfd p{c.master, POLLIN, 0};
    if (poll(&p, 1, 20) > 0 && read(c.master, buf, sizeof buf) <= 0) usleep(10000);
  }
  if (waitpid(c.pid, &status, WNOHANG) == 0) {
    kill(c.pid, SIGKILL);
    waitpid(c.pid, &status, 0);
  }
}

int usage() {
  std::fprintf(stderr,
               "usage: pty_probe startup TEXT -- PROGRAM ARGS...\n"
               "       pty_probe idle SECONDS TEXT -- PROGRAM ARGS...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return usage();
  const std::string mode = argv[1];
  int at = 2;
  double idle_s = 0;
  if (mode == "idle")
    idle_s = std::atof(argv[at++]);
  else if (mode != "startup")
    return usage();
  const std::string text = argv[at++];
  if (at >= argc || std::strcmp(argv[at], "--") != 0 || at + 1 >= argc) return usage();
  char** program = argv + at + 1;

  const auto start = Clock::now();
  Child c = spawn(program);
  std::string seen;
  std::size_t bytes = 0;
  if (!read_until(c, text, 30, seen, bytes)) {
    finish(c);
    std::fprintf(stderr, "pty_probe: \"%s\" never appeared\n", text.c_str());
    return 1;
  }
  const double startup_ms = seconds_since(start) * 1000;
  if (mode == "startup") {
    finish(c);
    std::printf("startup_ms %.2f\n", startup_ms);
    return 0;
  }

  // Let the first frame settle, then measure a quiet wait.
  std::string rest;
  std::size_t settle = 0, during = 0;
  read_until(c, "\x01never\x02", 0.5, rest, settle);
  const double cpu0 = cpu_seconds(c.pid);
  const auto t0 = Clock::now();
  read_until(c, "\x01never\x02", idle_s, rest, during);
  const double wall = seconds_since(t0);
  const double cpu = cpu_seconds(c.pid) - cpu0;
  finish(c);
  std::printf("startup_ms %.2f cpu_fraction %.5f cpu_s %.3f wall_s %.3f bytes %zu\n", startup_ms,
              cpu / wall, cpu, wall, during);
  return 0;
}
