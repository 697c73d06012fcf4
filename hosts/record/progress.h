// The line a long recording keeps up to date on standard error while it
// runs headless on a terminal: the program time recorded, the pictures, and
// how much faster than real time the encoder goes.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace hosts::record {

class Progress {
 public:
  explicit Progress(std::string name);
  // Shows nothing unless `on` and standard error is a terminal (off at first).
  void show_progress(bool on);
  // A few times a second at most.
  void update(std::uint64_t program_us, std::uint64_t pictures);
  // The last state, and the line ended.
  void done(std::uint64_t program_us, std::uint64_t pictures);

 private:
  void show(std::uint64_t program_us, std::uint64_t pictures, bool last);
  bool on_;
  std::string name_;
  std::chrono::steady_clock::time_point start_, shown_;
  bool any_shown_ = false;
};

}  // namespace hosts::record
