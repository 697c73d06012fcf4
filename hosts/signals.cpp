#include "hosts/signals.h"

#include <signal.h>

#include <atomic>

namespace hosts {
namespace {

constexpr int ending[] = {
    SIGINT,    SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2,
    SIGALRM,   SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,   SIGPWR,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

std::atomic<bool> noted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace

std::span<const int> ending_signals() {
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
