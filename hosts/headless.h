// The headless host: no output, no live input, no sound device.  With a
// virtual clock a run takes only the time its work takes.
#pragma once

#include "pc/host.h"

namespace hosts {

class HeadlessHost : public pc::Host {
 public:
  void present(const pc::Machine&, std::uint64_t frame) override { frames_presented_ = frame; }
  void pump(pc::Machine& machine, std::optional<WallTime> sleep_until, bool wake_on_input) override;
  pc::ClockKind default_clock() const override { return pc::ClockKind::virtual_time; }
  // Nothing is shown: no frame is waited for.
  std::optional<std::uint64_t> next_present_frame(std::uint64_t) const override {
    return std::nullopt;
  }
  std::uint64_t last_frame() const { return frames_presented_; }
  // For a program's run (not for tests): an ending signal (SIGINT, SIGTERM,
  // SIGHUP, SIGUSR1, ...) ends the run at the next wait with exit code 255,
  // guards run; a second one at once.  For the rest of the process.
  static void catch_signals();

 private:
  std::uint64_t frames_presented_ = 0;
  bool ending_ = false;  // a signal came: every wait from now on is a break
};

}  // namespace hosts
