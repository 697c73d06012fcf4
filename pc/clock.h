// Program time.  Everything the programs do between waits takes no time,
// except port accesses that are charged as on an ISA bus; waits move the
// clock.  A virtual clock jumps to each deadline; a real clock is paced
// against the wall by the host, which sleeps until wall time catches up.
//
// The display runs at 70 frames a second: frame n starts at n * 1e6 / 70 us
// with the vertical retrace (input status bit 3) for its first retrace_us.
#pragma once

#include <cstdint>

namespace pc {

enum class ClockKind { real, virtual_time };

class Clock {
 public:
  static constexpr std::uint64_t frame_rate_hz = 70;
  static constexpr std::uint64_t retrace_us = 64;

  explicit Clock(ClockKind kind = ClockKind::virtual_time) : kind_(kind) {}

  ClockKind kind() const { return kind_; }
  std::uint64_t now_us() const { return now_us_; }
  std::uint64_t now_ms() const { return now_us_ / 1000; }

  // Display frame at time t, and the start time of frame n.
  static std::uint64_t frame_at(std::uint64_t t_us) { return t_us * frame_rate_hz / 1000000; }
  static std::uint64_t frame_start_us(std::uint64_t n) {
    return (n * 1000000 + frame_rate_hz - 1) / frame_rate_hz;
  }
  std::uint64_t frame() const { return frame_at(now_us_); }
  bool in_retrace() const { return now_us_ - frame_start_us(frame()) < retrace_us; }

  // Only the machine moves the clock.
  void set_now_us(std::uint64_t t) { now_us_ = t; }

 private:
  ClockKind kind_;
  std::uint64_t now_us_ = 0;
};

}  // namespace pc
