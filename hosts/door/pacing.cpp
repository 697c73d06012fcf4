/*
 * Models the caller's line as a single time, idle_at_us_, when it will have carried everything
 * sent. sent() moves it on, while budget() and room_at_us() measure how far it runs ahead of the
 * clock against the window.
 */
#include "hosts/door/pacing.h"

#include <algorithm>

namespace hosts::door {

Pacer::Pacer(std::uint32_t baud) : baud_(baud) {
  if (!baud_) return;
  const auto goal_bytes = static_cast<std::size_t>(echo_goal_us * baud_ / 10'000'000);
  // At 2400 baud the goal is 24 bytes, and 16 for the echo leave 8. They take 33,334 us rounded
  // up; 33,333 would make window_bytes() give 7.
  const std::size_t room =
      std::max(goal_bytes > echo_bytes ? goal_bytes - echo_bytes : 0, move_bytes);
  // Rounded up, so that the window holds all of `room`.
  const std::uint64_t room_us = (static_cast<std::uint64_t>(room) * 10'000'000 + baud_ - 1) / baud_;
  window_us_ = std::min(longest_window_us, room_us);
}

std::size_t Pacer::window_bytes() const {
  return static_cast<std::size_t>(window_us_ * baud_ / 10'000'000);
}

std::uint64_t Pacer::time_us(std::size_t bytes) const {
  if (!baud_) return 0;
  return static_cast<std::uint64_t>(bytes) * 10'000'000 / baud_;
}

std::size_t Pacer::budget(std::uint64_t now_us, std::size_t unit_bytes) const {
  if (!baud_) return std::numeric_limits<std::size_t>::max();
  const std::uint64_t ahead_us = idle_at_us_ > now_us ? idle_at_us_ - now_us : 0;
  if (ahead_us >= window_us_) return 0;
  const auto fits = static_cast<std::size_t>((window_us_ - ahead_us) * baud_ / 10'000'000);
  // An idle link grants at least one byte, or a very low baud would never send.
  if (ahead_us == 0) return std::max<std::size_t>(fits, 1);
  return fits >= unit_bytes ? fits : 0;
}

std::uint64_t Pacer::room_at_us(std::size_t bytes) const {
  if (!baud_) return 0;
  const std::uint64_t need_us = time_us(bytes);
  if (need_us > window_us_) return idle_at_us_;
  const std::uint64_t ahead_allowed_us = window_us_ - need_us;
  return idle_at_us_ > ahead_allowed_us ? idle_at_us_ - ahead_allowed_us : 0;
}

void Pacer::sent(std::size_t bytes, std::uint64_t now_us) {
  if (!baud_) return;
  // Idle time earns no credit: new bytes start now or behind those still on the line.
  idle_at_us_ = std::max(idle_at_us_, now_us) + time_us(bytes);
}

}  // namespace hosts::door
