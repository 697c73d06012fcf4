// The events from outside that end or interrupt a run, with one policy for
// every host.  On POSIX systems they are signals: SIGINT, SIGTERM, SIGHUP and
// every other signal whose default action would end the process (SIGQUIT,
// SIGUSR1, SIGALRM, the real-time signals, ...); a terminal's size change
// (SIGWINCH); a stop from outside and the continue after it (SIGTSTP,
// SIGCONT); a crash (SIGSEGV, SIGBUS, SIGABRT, ...).  A console's break and
// close events are the same ending events on a system that has them.
//
// The policy:
//   - the first ending event is noted and wakes the host, which ends the run
//     the normal way (guards run, device restored, exit code 255);
//   - a second one ends the process at once, by the signal's own default
//     action, after the device is given back;
//   - a stop gives the device back while the process sleeps, a continue
//     takes it again; a crash gives it back before the process dies;
//   - the handlers keep errno as they found it.
// One catch is started at a time, by the host of the run.
#pragma once

#include <string>

#include "platform/wake.h"

namespace platform {

enum class SignalEvent {
  end,      // an ending event (a hang-up too, unless noted apart)
  hangup,   // the line or terminal hung up (only with hangup_apart)
  resize,   // the terminal's size changed (only with resize)
  resumed,  // the process went on after a stop (only with a restore)
};

// What a host wants of the catch.  restore and resume run inside a signal
// handler: they may only do what a handler may (async-signal-safe calls).
struct SignalPolicy {
  bool hangup_apart = false;    // a hang-up is SignalEvent::hangup, not end
  bool resize = false;          // a terminal's size changes are noted
  void (*restore)() = nullptr;  // gives the device back as it was
  void (*resume)() = nullptr;   // takes it again after a continue
};

class SignalCatch {
 public:
  SignalCatch() = default;
  SignalCatch(const SignalCatch&) = delete;
  SignalCatch& operator=(const SignalCatch&) = delete;
  ~SignalCatch();

  // Takes the events, as the policy says.  False with the reason when the
  // wake cannot be had; the events are taken even then (without a wake).
  bool start(const SignalPolicy& policy, std::string* error);
  // Gives the events back their earlier handling; idempotent.
  void stop();

  // Whether the event came since the last look.
  bool take(SignalEvent event);
  // Signalled at every event taken.
  Wake& wake() { return wake_; }

 private:
  bool started_ = false;
  Wake wake_;
};

// SIGPIPE and SIGXFSZ are ignored: a write to a pipe nobody reads, or past
// the file-size limit, then fails where it is made (EPIPE, EFBIG) and is
// reported there.  Called once, before any output is opened.
void ignore_write_signals();

// Whether an ending event came in this process, ever: a write that would
// wait for ever (a terminal or pipe that stopped reading) gives up then.
bool ending_signal_noted();

}  // namespace platform
