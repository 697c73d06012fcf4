// The headless host: nothing to show, no live input.  On a real clock it
// still sleeps until the deadline, so a run keeps real pace without spinning.
// A run can be stopped with any signal that would end the process (SIGINT,
// SIGTERM, SIGHUP, SIGUSR1, SIGALRM, ...): the program ends at its next wait
// as Ctrl+Break would end it, so every guard runs; a second signal ends the
// process at once (platform/signals.h).
#include "hosts/headless.h"

#include <thread>

#include "pc/machine.h"
#include "platform/signals.h"

namespace hosts {
namespace {

// Taken for the rest of the process, by the first headless host that asks.
platform::SignalCatch* signals = nullptr;

}  // namespace

void HeadlessHost::catch_signals() {
  if (signals) return;
  static platform::SignalCatch catch_for_process;
  // Without a wake (no room for one) a signal is seen when the nap ends.
  catch_for_process.start(platform::SignalPolicy{}, nullptr);
  signals = &catch_for_process;
}

void HeadlessHost::pump(pc::Machine& machine, std::optional<WallTime> sleep_until, bool) {
  if (!signals) {
    if (sleep_until) {
      // mingw-w64's sleep comes back up to a millisecond early (it sleeps
      // whole milliseconds, rounded down): the rest is slept, not spun.
      std::this_thread::sleep_until(*sleep_until);
      while (WallTime::clock::now() < *sleep_until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return;
  }
  // A signal cuts the sleep short.
  bool ending = signals->take(platform::SignalEvent::end);
  if (sleep_until && !ending && *sleep_until > WallTime::clock::now()) {
    signals->wake().wait(*sleep_until);
    ending = signals->take(platform::SignalEvent::end);
  }
  if (ending) ending_ = true;
  if (ending_) machine.request_break();
}

}  // namespace hosts
