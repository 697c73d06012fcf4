// The caller's line speed, kept by the door itself: a BBS takes every byte
// it is given and queues it, so a door that wrote as fast as it could would
// have a slow caller wait for screens long gone.  The link is modelled as
// busy for 10 bits per byte at the drop file's baud; the door sends only
// what the link carries within a short window, and a frame that does not
// fit is skipped (what it changed goes with a later one).
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

namespace hosts::door {

class Pacer {
 public:
  // The output may be at most this far ahead of the caller.
  static constexpr std::uint64_t window_us = 40'000;

  explicit Pacer(std::uint32_t baud = 0) : baud_(baud) {}
  bool paced() const { return baud_ != 0; }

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
  std::uint64_t idle_at_us_ = 0;
};

}  // namespace hosts::door
