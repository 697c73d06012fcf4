// The terminal through termios.  The state lives at file scope (what both
// backends keep, in terminal_device_common.h): the signal handlers reach
// it, and there is one terminal per process.
#include "platform/terminal_device.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/terminal_device_common.h"

namespace platform {

namespace {

struct termios saved_termios;
struct termios raw_termios;
using terminal_state::drop_input;
using terminal_state::have_saved;
using terminal_state::raw;
// The terminal's output: a file description of our own, opened without
// blocking, so a terminal that stops reading never holds a write (and the
// shell's own description of the terminal keeps its flags).
int out_fd = STDOUT_FILENO;

int open_output() {
  const char* name = ttyname(STDOUT_FILENO);
  const int fd = name ? ::open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC) : -1;
  return fd >= 0 ? fd : STDOUT_FILENO;  // else the shared one, whose writes a signal interrupts
}

}  // namespace

bool input_is_terminal() {
  return isatty(STDIN_FILENO);
}

bool output_is_terminal() {
  return isatty(STDOUT_FILENO);
}

bool on_terminal() {
  return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

bool error_is_terminal() {
  return isatty(STDERR_FILENO);
}

std::optional<TerminalSize> terminal_size() {
  struct winsize ws {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0) return std::nullopt;
  return TerminalSize{ws.ws_col, ws.ws_row, ws.ws_xpixel, ws.ws_ypixel};
}

TerminalDevice::~TerminalDevice() {
  close();
  if (out_fd != STDOUT_FILENO) ::close(out_fd);
  out_fd = STDOUT_FILENO;
}

bool TerminalDevice::open(const Options& options, std::string* error) {
  if (tcgetattr(STDIN_FILENO, &saved_termios) != 0) {
    if (error) *error = std::string("cannot read the terminal's settings: ") + std::strerror(errno);
    return false;
  }
  have_saved = true;
  drop_input = options.drop_input_on_leave;
  raw_termios = saved_termios;
  cfmakeraw(&raw_termios);
  raw_termios.c_cc[VMIN] = 0;
  raw_termios.c_cc[VTIME] = 0;
  if (options.own_output && out_fd == STDOUT_FILENO) out_fd = open_output();
  return true;
}

bool TerminalDevice::make_raw() {
  if (!have_saved) return false;
  // Input typed while the program was loading is kept: it reaches the
  // program as keys typed ahead.
  raw = tcsetattr(STDIN_FILENO, TCSANOW, &raw_termios) == 0;
  return raw;
}

// Puts the terminal back.  A terminal that has stopped reading takes no
// more: what waits for it is dropped, so the leave bytes go out first and
// the settings are put back without waiting for output to drain.
void TerminalDevice::restore() {
  bool stuck = false;
  if (const std::string_view leave = terminal_state::leave_bytes(); !leave.empty()) {
    ssize_t n = ::write(out_fd, leave.data(), leave.size());
    if (n != static_cast<ssize_t>(leave.size())) {
      stuck = true;
      tcflush(out_fd, TCOFLUSH);
      n = ::write(out_fd, leave.data(), leave.size());
    }
    (void)n;
  }
  if (!have_saved || !raw) return;
  if (stuck) {
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_termios);
    tcflush(STDIN_FILENO, TCIFLUSH);
  } else {
    // Kept input: at once, without waiting for the output to drain (a
    // caller who has stopped reading would hold the way out).
    tcsetattr(STDIN_FILENO, drop_input ? TCSAFLUSH : TCSANOW, &saved_termios);
  }
}

void TerminalDevice::resume() {
  if (have_saved && raw) tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw_termios);
}

Handle TerminalDevice::output() const {
  return out_fd;
}

}  // namespace platform
