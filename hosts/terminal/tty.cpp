#include "hosts/terminal/tty.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "hosts/outside_size.h"
#include "hosts/signals.h"

namespace hosts::terminal {

namespace {

// State the signal handlers reach; one terminal per process.
struct termios saved_termios;
struct termios raw_termios;
bool have_saved = false;
char restore_bytes[512];
std::size_t restore_length = 0;
int signal_pipe[2] = {-1, -1};
// The terminal's output: a file description of our own, opened without
// blocking, so a terminal that stops reading never holds a write (and the
// shell's own description of the terminal keeps its flags).
int out_fd = 1;
std::atomic<bool> resize_flag{false};
std::atomic<bool> quit_flag{false};
std::atomic<bool> continue_flag{false};
struct sigaction old_actions[NSIG];

// Puts the terminal back.  A terminal that has stopped reading takes no
// more: what waits for it is dropped, so the restore goes out first and the
// settings are put back without waiting for output to drain.
void restore_now() {
  bool stuck = false;
  if (restore_length) {
    ssize_t n = ::write(out_fd, restore_bytes, restore_length);
    if (n != static_cast<ssize_t>(restore_length)) {
      stuck = true;
      tcflush(out_fd, TCOFLUSH);
      n = ::write(out_fd, restore_bytes, restore_length);
    }
    (void)n;
  }
  if (!have_saved) return;
  if (stuck) {
    tcsetattr(0, TCSANOW, &saved_termios);
    tcflush(0, TCIFLUSH);
  } else {
    tcsetattr(0, TCSAFLUSH, &saved_termios);
  }
}

void wake() {
  if (signal_pipe[1] >= 0) {
    const char c = 0;
    ssize_t ignored = ::write(signal_pipe[1], &c, 1);
    (void)ignored;
  }
}

void on_resize(int) {
  resize_flag = true;
  wake();
}
void on_quit(int) {
  quit_flag = true;
  hosts::note_ending_signal();
  wake();
}
// Stopped from outside (kill -TSTP): the terminal is handed back as it was
// while the process sleeps ...
void on_stop(int) {
  restore_now();
  raise(SIGSTOP);
}
// ... and taken again when it goes on (after any stop).
void on_continue(int) {
  if (have_saved) tcsetattr(0, TCSAFLUSH, &raw_termios);
  continue_flag = true;
  wake();
}
void on_crash(int sig) {
  restore_now();
  signal(sig, SIG_DFL);
  raise(sig);
}

// A quit interrupts whatever waits (no restart); the other signals only
// set their flag.
void install(int sig, void (*handler)(int), bool restart = true) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = restart ? SA_RESTART : 0;
  sigaction(sig, &sa, &old_actions[sig]);
}

constexpr int crash_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};

template <typename F>
void for_each_handled(F f) {
  for (int sig : {SIGWINCH, SIGTSTP, SIGCONT}) f(sig);
  for (int sig : hosts::ending_signals()) f(sig);
  for (int sig : crash_signals) f(sig);
}

int open_output() {
  const char* name = ttyname(1);
  const int fd = name ? ::open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC) : -1;
  return fd >= 0 ? fd : 1;  // else the shared one, whose writes a quit interrupts
}

}  // namespace

bool Tty::open(std::string restore, std::string* error) {
  if (!isatty(0) || !isatty(1)) {
    if (error) *error = "the terminal host needs a terminal on standard input and output";
    return false;
  }
  if (tcgetattr(0, &saved_termios) != 0) {
    if (error) *error = std::string("cannot read the terminal's settings: ") + std::strerror(errno);
    return false;
  }
  have_saved = true;
  restore_length = std::min(restore.size(), sizeof restore_bytes);
  std::memcpy(restore_bytes, restore.data(), restore_length);
  if (pipe(signal_pipe) == 0) {
    fcntl(signal_pipe[0], F_SETFL, O_NONBLOCK);
    fcntl(signal_pipe[1], F_SETFL, O_NONBLOCK);
  }
  raw_termios = saved_termios;
  cfmakeraw(&raw_termios);
  raw_termios.c_cc[VMIN] = 0;
  raw_termios.c_cc[VTIME] = 0;
  out_fd = open_output();
  // The handlers go in before the terminal is changed, so that no signal
  // can end the process between the two and leave the terminal raw.
  install(SIGWINCH, on_resize);
  install(SIGTSTP, on_stop);
  install(SIGCONT, on_continue);
  for (int sig : hosts::ending_signals()) install(sig, on_quit, false);
  for (int sig : crash_signals) install(sig, on_crash);
  // Input typed while the program was loading is kept: it reaches the
  // program as keys typed ahead.
  tcsetattr(0, TCSANOW, &raw_termios);
  open_ = true;
  update_size();
  return true;
}

void Tty::set_restore(const std::string& restore) {
  // The handlers see no restore while it is rewritten.
  restore_length = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  const std::size_t n = std::min(restore.size(), sizeof restore_bytes);
  std::memcpy(restore_bytes, restore.data(), n);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  restore_length = n;
}

Tty::~Tty() {
  close();
  if (out_fd != 1) ::close(out_fd);
  out_fd = 1;
}

void Tty::close() {
  if (!open_) return;
  open_ = false;
  restore_now();
  for_each_handled([](int sig) { sigaction(sig, &old_actions[sig], nullptr); });
  for (int& fd : signal_pipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  have_saved = false;
  restore_length = 0;
}

bool Tty::update_size() {
  struct winsize ws {};
  if (ioctl(1, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0) return false;
  int columns = ws.ws_col, rows = ws.ws_row;
  clamp_outside_size(columns, rows);
  const bool changed = columns != columns_ || rows != rows_;
  columns_ = columns;
  rows_ = rows;
  return changed;
}

// A terminal that takes nothing is waited for until a signal asks the run
// to end: the rest is dropped then, and the run ends at the next wait.  The
// poll's timeout covers a signal that comes just before it.
void Tty::write_all(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(out_fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      if (hosts::ending_signal_noted()) return;
      struct pollfd p {
        out_fd, POLLOUT, 0
      };
      poll(&p, 1, 100);
    } else {
      return;  // the terminal is gone
    }
  }
}

bool Tty::writable() const {
  struct pollfd p {
    out_fd, POLLOUT, 0
  };
  return poll(&p, 1, 0) > 0 && (p.revents & POLLOUT);
}

std::string Tty::wait_input(int timeout_ms) {
  struct pollfd fds[2] = {{0, POLLIN, 0}, {signal_pipe[0], POLLIN, 0}};
  const int n = poll(fds, signal_pipe[0] >= 0 ? 2 : 1, timeout_ms);
  std::string bytes;
  if (n <= 0) return bytes;
  if (fds[1].revents & POLLIN) {
    char drain[64];
    while (::read(signal_pipe[0], drain, sizeof drain) > 0) {
    }
  }
  if (fds[0].revents & (POLLIN | POLLHUP)) {
    char buf[256];
    const ssize_t got = ::read(0, buf, sizeof buf);
    if (got > 0) bytes.assign(buf, static_cast<std::size_t>(got));
    if (got == 0 || (fds[0].revents & POLLHUP)) quit_flag = true;  // the terminal hung up
  }
  return bytes;
}

bool Tty::take_resize() {
  return resize_flag.exchange(false);
}
bool Tty::take_continue() {
  return continue_flag.exchange(false);
}
bool Tty::take_quit() {
  return quit_flag.exchange(false);
}

}  // namespace hosts::terminal
