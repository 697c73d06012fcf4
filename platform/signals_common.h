// What every backend's handlers of signals.h share: which events came since
// the catch started, whether an ending event came ever, the catch's wake
// and the device's hooks.  All of it is lock-free atomics, so a signal
// handler and a thread the system runs a handler on reach it alike; every
// call here may be made from either.
#pragma once

#include "platform/signals.h"

namespace platform::signal_latch {

// A catch starts: nothing has come yet, and the events wake `wake` (null
// for none).
void arm(const SignalPolicy& policy, Wake* wake);
// The catch stops: the events wake nothing and reach no hook.
void disarm();

// An ending event came (`hangup`: the line or terminal hung up).  True when
// it is the second since the catch started: the device has been given back,
// and the caller ends the process at once.  Else it is noted (a hang-up as
// SignalEvent::hangup when the policy keeps it apart) and woken on.
bool ending(bool hangup);
// Notes `event` and wakes the catch.
void note(SignalEvent event);
// The policy's restore and resume, when it has them.
void restore_device();
void resume_device();

}  // namespace platform::signal_latch
