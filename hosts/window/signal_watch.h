// The ending signals of a windowed run (platform/signals.h).  A thread of
// ours sleeps on the catch's wake and turns a signal into a close of the
// window (SDL_QUIT), which wakes SDL's event wait wherever the host sleeps,
// so the run ends as a closed window ends it.  A second signal ends the
// process at once.
#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "platform/signals.h"

namespace hosts::window {

class SignalWatch {
 public:
  SignalWatch() = default;
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // Takes the signals (SDL's event queue must be up).  False with the
  // reason when the wake or the thread cannot be had; nothing is taken then.
  bool start(std::string* error);
  // Gives the signals back their earlier handling and ends the thread;
  // idempotent.  Before SDL's event queue goes.
  void stop();

 private:
  void watch();

  platform::SignalCatch signals_;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  bool started_ = false;
};

}  // namespace hosts::window
