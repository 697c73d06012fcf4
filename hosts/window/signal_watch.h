// The ending signals of a windowed run (hosts::ending_signals()).  Their
// handler notes the signal and writes a byte into a pipe, all it may do in
// a handler; a thread of ours sleeps on the pipe and turns the byte into a
// close of the window (SDL_QUIT), which wakes SDL's event wait wherever the
// host sleeps, so the run ends as a closed window ends it.  A second signal
// ends the process at once, by the signal's own default action.
#pragma once

#include <string>
#include <thread>

namespace hosts::window {

class SignalWatch {
 public:
  SignalWatch() = default;
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // Takes the signals (SDL's event queue must be up).  False with the
  // reason when the pipe or the thread cannot be had; nothing is taken then.
  bool start(std::string* error);
  // Gives the signals back their earlier handlers and ends the thread;
  // idempotent.  Before SDL's event queue goes.
  void stop();

 private:
  std::thread thread_;
  bool started_ = false;
};

}  // namespace hosts::window
