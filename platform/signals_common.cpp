// The catch's bookkeeping, the same on every system.
#include "platform/signals_common.h"

#include <atomic>

#include "platform/backend.h"

namespace platform {
namespace {

// State the handlers reach; one catch per process.
std::atomic<bool> noted{false};  // an ending event, ever
std::atomic<bool> taken{false};  // one since the catch started
std::atomic<bool> flags[4];      // by SignalEvent
std::atomic<Wake*> wake_of_catch{nullptr};
std::atomic<bool> hangup_apart{false};
std::atomic<void (*)()> restore_hook{nullptr};
std::atomic<void (*)()> resume_hook{nullptr};
// A lock could be held by the very thread a handler interrupts, and the handler would then wait
// for ever.
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<Wake*>::is_always_lock_free);
static_assert(std::atomic<void (*)()>::is_always_lock_free);

}  // namespace

namespace signal_latch {

void arm(const SignalPolicy& policy, Wake* wake) {
  for (auto& f : flags) f.store(false);
  taken.store(false);
  hangup_apart.store(policy.hangup_apart);
  restore_hook.store(policy.restore);
  resume_hook.store(policy.resume);
  wake_of_catch.store(wake);
}

void disarm() {
  wake_of_catch.store(nullptr);
  restore_hook.store(nullptr);
  resume_hook.store(nullptr);
}

void note(SignalEvent event) {
  flags[static_cast<int>(event)].store(true);
  if (Wake* w = wake_of_catch.load()) w->signal();
}

bool ending(bool hangup) {
  noted.store(true);
  // The exchange lets only one event be the first, even when two handlers run at once: a SIGTERM
  // gets false and is noted, a SIGINT after it gets true and restores the device.
  if (taken.exchange(true)) {
    restore_device();
    return true;
  }
  note(hangup && hangup_apart.load() ? SignalEvent::hangup : SignalEvent::end);
  return false;
}

void restore_device() {
  if (auto restore = restore_hook.load()) restore();
}

void resume_device() {
  if (auto resume = resume_hook.load()) resume();
}

}  // namespace signal_latch

SignalCatch::~SignalCatch() {
  stop();
}

bool SignalCatch::start(const SignalPolicy& policy, std::string* error) {
  if (started_) return true;
  const bool have_wake = wake_.open(error);
  // Armed before the events are caught, since a handler may run at once and needs the hooks.
  // Without a wake the flags are still set for take().
  signal_latch::arm(policy, have_wake ? &wake_ : nullptr);
  backend::catch_events(policy);
  started_ = true;
  return have_wake;
}

void SignalCatch::stop() {
  if (!started_) return;
  started_ = false;
  // The reverse of start(): the events are given back first, then the latch lets go of the wake,
  // and only then is the wake closed.
  backend::release_events();
  signal_latch::disarm();
  wake_.close();
}

bool SignalCatch::take(SignalEvent event) {
  // Read and cleared in one step, so no event slips in between; several of one kind since the last
  // look count as one.
  return flags[static_cast<int>(event)].exchange(false);
}

bool ending_signal_noted() {
  return noted.load(std::memory_order_relaxed);
}

}  // namespace platform
