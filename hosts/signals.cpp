/*
 * Gives the hosts one list of run-ending signals to install handlers for, and one process-wide
 * flag that those handlers set and blocked writers can poll.
 */
#include "hosts/signals.h"

#include <signal.h>

#include <atomic>
#include <iterator>
#include <vector>

namespace hosts {
namespace {

constexpr int ending_fixed[] = {
    SIGINT,    SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2,
    SIGALRM,   SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,   SIGPWR,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// The fixed ones and the real-time signals, whose range the C library sets
// when the process starts.
std::vector<int> make_ending() {
  std::vector<int> all(std::begin(ending_fixed), std::end(ending_fixed));
  // SIGRTMIN is not a compile-time constant in the C library, so these cannot join the fixed
  // array.
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) all.push_back(sig);
  return all;
}

std::atomic<bool> noted{false};
// A store that took a lock could deadlock inside a signal handler.
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace

std::span<const int> ending_signals() {
  // Built once on the first call and kept, so the returned span stays valid.
  static const std::vector<int> ending = make_ending();
  return ending;
}

void ignore_write_signals() {
  struct sigaction sa {};
  sa.sa_handler = SIG_IGN;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGPIPE, &sa, nullptr);
  sigaction(SIGXFSZ, &sa, nullptr);
}

void note_ending_signal() {
  noted.store(true, std::memory_order_relaxed);
}

bool ending_signal_noted() {
  return noted.load(std::memory_order_relaxed);
}

}  // namespace hosts
