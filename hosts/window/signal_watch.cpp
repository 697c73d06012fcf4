/*
 * A signal handler, a pipe and a thread cooperate here to turn a signal into an SDL event. start()
 * builds the path from the far end, pipe and thread first and handlers last, and stop() takes it
 * down from the handlers back. The pipe and saved actions are process-wide, so only one
 * SignalWatch may be started at a time.
 */
#include "hosts/window/signal_watch.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <system_error>

#include "hosts/signals.h"

namespace hosts::window {
namespace {

constexpr char signal_byte = 1;
constexpr char stop_byte = 0;

// State the handler reaches; one window per process.
int wake_pipe[2] = {-1, -1};
std::atomic<int> wake_fd{-1};
static_assert(std::atomic<int>::is_always_lock_free);
volatile std::sig_atomic_t signalled = 0;
struct sigaction old_actions[NSIG];

void on_signal(int sig) {
  // The signal is blocked while its own handler runs, so the raised one takes its default action
  // as this returns.
  if (signalled) {
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    return;
  }
  signalled = 1;
  note_ending_signal();
  // write() may change errno, which the interrupted code may be about to read.
  const int saved_errno = errno;
  const int fd = wake_fd.load(std::memory_order_relaxed);
  if (fd >= 0) {
    ssize_t ignored = ::write(fd, &signal_byte, 1);
    (void)ignored;
  }
  errno = saved_errno;
}

void watch(int fd) {
  for (;;) {
    char c = stop_byte;
    const ssize_t n = ::read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    // Pipe bytes keep their order, so signals written before the stop byte still become quit
    // events.
    if (n <= 0 || c == stop_byte) return;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  }
}

void close_pipe() {
  for (int& fd : wake_pipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

}  // namespace

bool SignalWatch::start(std::string* error) {
  if (started_) return true;
  if (pipe2(wake_pipe, O_CLOEXEC) != 0) {
    if (error) *error = std::string("cannot watch for signals: ") + std::strerror(errno);
    return false;
  }
  try {
    thread_ = std::thread(watch, wake_pipe[0]);
  } catch (const std::system_error& e) {
    close_pipe();
    if (error) *error = std::string("cannot watch for signals: ") + e.what();
    return false;
  }
  signalled = 0;
  // Set before the handlers go in, so the first signal already finds a descriptor.
  wake_fd.store(wake_pipe[1], std::memory_order_relaxed);
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  for (int sig : ending_signals()) sigaction(sig, &sa, &old_actions[sig]);
  started_ = true;
  return true;
}

void SignalWatch::stop() {
  if (!started_) return;
  started_ = false;
  for (int sig : ending_signals()) sigaction(sig, &old_actions[sig], nullptr);
  wake_fd.store(-1, std::memory_order_relaxed);
  ssize_t ignored = ::write(wake_pipe[1], &stop_byte, 1);
  (void)ignored;
  // Joined before the pipe closes, since the thread may still be reading from it.
  thread_.join();
  close_pipe();
}

SignalWatch::~SignalWatch() {
  stop();
}

}  // namespace hosts::window
