#include "hosts/door/channel.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include "hosts/signals.h"

namespace hosts::door {

namespace {

// State the signal handlers reach; one connection per process.
std::atomic<bool> quit_flag{false};
std::atomic<bool> hangup_flag{false};
std::atomic<bool> resize_flag{false};
int signal_pipe[2] = {-1, -1};
struct termios saved_termios;
struct sigaction old_actions[NSIG];

void wake() {
  if (signal_pipe[1] >= 0) {
    const char c = 0;
    ssize_t ignored = ::write(signal_pipe[1], &c, 1);
    (void)ignored;
  }
}
void on_hangup(int) {
  hangup_flag = true;
  hosts::note_ending_signal();
  wake();
}
void on_quit(int) {
  quit_flag = true;
  hosts::note_ending_signal();
  wake();
}
void on_resize(int) {
  resize_flag = true;
  wake();
}

void install(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(sig, &sa, &old_actions[sig]);
}

}  // namespace

bool Channel::open(int socket_fd, std::string* error) {
  socket_ = socket_fd >= 0;
  in_fd_ = socket_ ? socket_fd : 0;
  out_fd_ = socket_ ? socket_fd : 1;
  if (!socket_ && (fcntl(0, F_GETFL) < 0 || fcntl(1, F_GETFL) < 0)) {
    if (error) *error = "standard input or output is closed";
    return false;
  }
  if (pipe(signal_pipe) == 0) {
    fcntl(signal_pipe[0], F_SETFL, O_NONBLOCK);
    fcntl(signal_pipe[1], F_SETFL, O_NONBLOCK);
    fcntl(signal_pipe[0], F_SETFD, FD_CLOEXEC);
    fcntl(signal_pipe[1], F_SETFD, FD_CLOEXEC);
  }
  // Every signal that would end the process ends the run instead; a hang-up
  // is the caller gone.
  for (int sig : hosts::ending_signals()) install(sig, sig == SIGHUP ? on_hangup : on_quit);
  install(SIGWINCH, on_resize);
  install(SIGPIPE, SIG_IGN);
  // Output never waits: a socket is written with MSG_DONTWAIT, standard
  // output is made non-blocking while the door has it.
  if (!socket_) {
    out_flags_ = fcntl(out_fd_, F_GETFL);
    if (out_flags_ >= 0 && !(out_flags_ & O_NONBLOCK))
      fcntl(out_fd_, F_SETFL, out_flags_ | O_NONBLOCK);
  }
  if (!socket_ && isatty(in_fd_) && tcgetattr(in_fd_, &saved_termios) == 0) {
    struct termios raw = saved_termios;
    cfmakeraw(&raw);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    raw_ = tcsetattr(in_fd_, TCSANOW, &raw) == 0;
  }
  open_ = true;
  return true;
}

Channel::~Channel() {
  close();
}

void Channel::close() {
  if (!open_) return;
  open_ = false;
  // At once: waiting for the output to drain would wait on a caller who
  // does not read.
  if (raw_) tcsetattr(in_fd_, TCSANOW, &saved_termios);
  raw_ = false;
  if (out_flags_ >= 0) fcntl(out_fd_, F_SETFL, out_flags_);
  out_flags_ = -1;
  queue_.clear();
  for (int sig : hosts::ending_signals()) sigaction(sig, &old_actions[sig], nullptr);
  for (int sig : {SIGWINCH, SIGPIPE}) sigaction(sig, &old_actions[sig], nullptr);
  for (int& fd : signal_pipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

std::optional<WindowSize> Channel::pty_size() const {
  struct winsize ws {};
  if (socket_ || ioctl(out_fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0)
    return std::nullopt;
  return WindowSize{ws.ws_col, ws.ws_row};
}

void Channel::check_hangup() {
  if (hangup_flag.exchange(false)) lost_ = true;
}

void Channel::send_queued() {
  std::size_t done = 0;
  while (!lost_ && done < queue_.size()) {
    const char* p = queue_.data() + done;
    const std::size_t n_left = queue_.size() - done;
    const ssize_t n = socket_ ? ::send(out_fd_, p, n_left, MSG_NOSIGNAL | MSG_DONTWAIT)
                              : ::write(out_fd_, p, n_left);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      bytes_sent_ += static_cast<std::uint64_t>(n);
    } else if (n < 0 && errno == EINTR) {
      check_hangup();
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      break;  // the rest goes when there is room
    } else {
      lost_ = true;
    }
  }
  if (lost_) {
    queue_.clear();
  } else {
    queue_.erase(0, done);
  }
}

void Channel::write(std::string_view bytes) {
  check_hangup();
  if (lost_ || bytes.empty()) return;
  if (!queue_.empty() && queue_.size() + bytes.size() > queue_limit) {
    dropped_ = true;
    send_queued();
    return;
  }
  queue_.append(bytes);
  send_queued();
}

bool Channel::take_dropped() {
  return std::exchange(dropped_, false);
}

bool Channel::writable() const {
  if (!queue_.empty()) return false;
  struct pollfd p {
    out_fd_, POLLOUT, 0
  };
  return poll(&p, 1, 0) > 0 && (p.revents & POLLOUT);
}

bool Channel::flush(int timeout_ms) {
  using clock = std::chrono::steady_clock;
  const auto until = clock::now() + std::chrono::milliseconds(timeout_ms);
  send_queued();
  while (!lost_ && !queue_.empty()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - clock::now()).count();
    if (left <= 0) break;
    struct pollfd p {
      out_fd_, POLLOUT, 0
    };
    poll(&p, 1, static_cast<int>(left));
    check_hangup();
    send_queued();
  }
  return queue_.empty();
}

std::string Channel::wait_input(int timeout_ms, std::size_t max_bytes) {
  std::string bytes;
  check_hangup();
  if (lost_) return bytes;
  // Not reading: the input is left out of the wait (a negative descriptor
  // is not polled).  Queued output goes as soon as there is room.
  struct pollfd fds[3] = {{max_bytes > 0 ? in_fd_ : -1, POLLIN, 0},
                          {signal_pipe[0], POLLIN, 0},
                          {queue_.empty() ? -1 : out_fd_, POLLOUT, 0}};
  const int n = poll(fds, 3, timeout_ms);
  if (n > 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) send_queued();
  if (n > 0 && (fds[1].revents & POLLIN)) {
    char drain[64];
    while (::read(signal_pipe[0], drain, sizeof drain) > 0) {
    }
  }
  if (n > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
    char buf[512];
    const ssize_t got = ::read(in_fd_, buf, std::min(sizeof buf, max_bytes));
    if (got > 0) {
      bytes.assign(buf, static_cast<std::size_t>(got));
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
      lost_ = true;  // end of input, or a reset
    }
  }
  check_hangup();
  return bytes;
}

bool Channel::take_quit() {
  return quit_flag.exchange(false);
}
bool Channel::take_resize() {
  return resize_flag.exchange(false);
}

}  // namespace hosts::door
