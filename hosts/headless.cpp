// The headless host: nothing to show, no live input.  On a real clock it
// still sleeps until the deadline, so a run keeps real pace without spinning.
// A run can be stopped with any signal that would end the process (SIGINT,
// SIGTERM, SIGHUP, SIGUSR1, SIGALRM, ...): the program ends at its next wait
// as Ctrl+Break would end it, so every guard runs; a second signal ends the
// process at once.
#include "hosts/headless.h"

#include <time.h>

#include <cerrno>
#include <chrono>
#include <csignal>

#include "hosts/signals.h"
#include "pc/machine.h"

namespace hosts {
namespace {

volatile std::sig_atomic_t signalled = 0;

void on_signal(int sig) {
  if (signalled) {
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    return;
  }
  signalled = 1;
  note_ending_signal();
}

}  // namespace

void HeadlessHost::catch_signals() {
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  for (int sig : ending_signals()) sigaction(sig, &sa, nullptr);
}

void HeadlessHost::pump(pc::Machine& machine, std::optional<WallTime> sleep_until, bool) {
  if (sleep_until && !signalled) {
    // Until the deadline or a signal (which ends the sleep early).
    const auto ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(sleep_until->time_since_epoch())
            .count();
    const timespec at{static_cast<time_t>(ns / 1'000'000'000),
                      static_cast<long>(ns % 1'000'000'000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR && !signalled) {
    }
  }
  if (signalled) machine.request_break();
}

}  // namespace hosts
