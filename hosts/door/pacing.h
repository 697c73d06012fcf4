// The caller's line speed, kept by the door itself: a BBS takes every byte
// it is given and queues it, so a door that wrote as fast as it could would
// have a slow caller wait for screens long gone.  The link is modelled as
// busy for 10 bits per byte at the drop file's baud; the door sends only
// what the link carries within a short window, and a frame that does not
// fit is skipped (what it changed goes with a later one).  The window is
// what a key's echo may find ahead of it on the line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

namespace hosts::door {

class Pacer {
 public:
  // The output may be at most 40 ms ahead of the caller, and less on a line
  // where an echo of a key behind a full window would take longer than
  // echo_goal_us to reach the caller: there the window leaves room for one
  // (at 2400 bps, 8 bytes), but holds at least one sequence.
  static constexpr std::uint64_t longest_window_us = 40'000;
  static constexpr std::uint64_t echo_goal_us = 100'000;
  // An echo: the move to it, a colour change and the glyph.
  static constexpr std::size_t echo_bytes = 16;
  // The longest move the screen writer sends.
  static constexpr std::size_t move_bytes = 8;

  explicit Pacer(std::uint32_t baud = 0);
  bool paced() const { return baud_ != 0; }
  std::uint64_t window_us() const { return window_us_; }
  // The bytes the window holds (0 when unpaced).
  std::size_t window_bytes() const;

  // Bytes that may go out at `now_us` (no limit when unpaced): what the
  // window holds, when that is at least `unit_bytes` (the most that may go
  // past a budget) or the link is idle; else none.
  std::size_t budget(std::uint64_t now_us, std::size_t unit_bytes = 1) const;
  // `bytes` went out at `now_us`.
  void sent(std::size_t bytes, std::uint64_t now_us);
  // When `bytes` first fit in the budget (0: now).
  std::uint64_t room_at_us(std::size_t bytes) const;
  // When the link has carried everything sent so far.
  std::uint64_t idle_at_us() const { return idle_at_us_; }
  // Microseconds the link needs for `bytes`.
  std::uint64_t time_us(std::size_t bytes) const;

 private:
  std::uint32_t baud_;
  std::uint64_t window_us_ = longest_window_us;
  std::uint64_t idle_at_us_ = 0;
};

}  // namespace hosts::door
