/*
 * Runs a thread that sleeps until a signal or stop() wakes it, and passes an ending signal to
 * SDL's event queue as a quit event. start() and stop() bracket its life.
 */
#include "hosts/window/signal_watch.h"

#include <SDL2/SDL.h>

#include <system_error>

namespace hosts::window {

void SignalWatch::watch() {
  for (;;) {
    signals_.wake().wait(std::nullopt);
    if (stopping_.load()) return;
    if (signals_.take(platform::SignalEvent::end)) {
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    }
  }
}

bool SignalWatch::start(std::string* error) {
  if (started_) return true;
  std::string why;
  if (!signals_.start(platform::SignalPolicy{}, &why)) {
    // A failed start is undone here, because stop() returns early while started_ is false.
    signals_.stop();
    if (error) *error = "cannot watch for signals: " + why;
    return false;
  }
  stopping_.store(false);
  try {
    thread_ = std::thread([this] { watch(); });
  } catch (const std::system_error& e) {
    signals_.stop();
    if (error) *error = std::string("cannot watch for signals: ") + e.what();
    return false;
  }
  started_ = true;
  return true;
}

void SignalWatch::stop() {
  if (!started_) return;
  started_ = false;
  // Set before the wake, so the woken thread finds it and returns; otherwise it could sleep again
  // and join() would hang.
  stopping_.store(true);
  signals_.wake().signal();
  thread_.join();
  signals_.stop();
}

SignalWatch::~SignalWatch() {
  stop();
}

}  // namespace hosts::window
