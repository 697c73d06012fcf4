// The events of signals.h as POSIX signals.  The handlers only set flags,
// write to the wake's pipe and call the device's restore and resume (through
// signals_common.h), all of which a handler may do.
#include "platform/signals.h"

#include <signal.h>

#include <cerrno>
#include <iterator>
#include <vector>

#include "platform/backend.h"
#include "platform/signals_common.h"

namespace platform {
namespace {

constexpr int ending_fixed[] = {
    SIGINT,    SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2,
    SIGALRM,   SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,   SIGPWR,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

constexpr int crash_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};

// The fixed ones and the real-time signals, whose range the C library sets
// when the process starts.
const std::vector<int>& ending_signals() {
  static const std::vector<int> all = [] {
    std::vector<int> v(std::begin(ending_fixed), std::end(ending_fixed));
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) v.push_back(sig);
    return v;
  }();
  return all;
}

struct sigaction old_actions[NSIG];
std::vector<int> installed;

// Ends the process by the signal's own default action.
void die_by(int sig) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  raise(sig);  // delivered as the handler returns
}

void on_ending(int sig) {
  const int saved_errno = errno;
  if (signal_latch::ending(sig == SIGHUP)) die_by(sig);
  errno = saved_errno;
}

void on_resize(int) {
  const int saved_errno = errno;
  signal_latch::note(SignalEvent::resize);
  errno = saved_errno;
}

// Stopped from outside (kill -TSTP): the device is handed back as it was
// while the process sleeps ...
void on_stop(int) {
  const int saved_errno = errno;
  signal_latch::restore_device();
  raise(SIGSTOP);
  errno = saved_errno;
}

// ... and taken again when it goes on (after any stop).
void on_continue(int) {
  const int saved_errno = errno;
  signal_latch::resume_device();
  signal_latch::note(SignalEvent::resumed);
  errno = saved_errno;
}

void on_crash(int sig) {
  signal_latch::restore_device();
  die_by(sig);
}

// An ending signal interrupts whatever waits (no restart): a write that
// takes nothing gives up.  The others only note their event.
void install(int sig, void (*handler)(int), bool restart) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = restart ? SA_RESTART : 0;
  sigaction(sig, &sa, &old_actions[sig]);
  installed.push_back(sig);
}

}  // namespace

void backend::catch_events(const SignalPolicy& policy) {
  for (int sig : ending_signals()) install(sig, on_ending, false);
  if (policy.resize) install(SIGWINCH, on_resize, true);
  if (policy.restore) {
    install(SIGTSTP, on_stop, true);
    install(SIGCONT, on_continue, true);
    for (int sig : crash_signals) install(sig, on_crash, true);
  }
}

void backend::release_events() {
  for (int sig : installed) sigaction(sig, &old_actions[sig], nullptr);
  installed.clear();
}

void ignore_write_signals() {
  struct sigaction sa {};
  sa.sa_handler = SIG_IGN;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGPIPE, &sa, nullptr);
  sigaction(SIGXFSZ, &sa, nullptr);
}

}  // namespace platform
