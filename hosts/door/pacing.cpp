/*
 * Models the line as a single moment, idle_at_us_, up to which the bytes already sent keep it
 * busy. sent() pushes it on, while budget() and room_at_us() measure how far it lies ahead of now.
 */
#include "hosts/door/pacing.h"

#include <algorithm>

namespace hosts::door {

std::uint64_t Pacer::time_us(std::size_t bytes) const {
  if (!baud_) return 0;
  return static_cast<std::uint64_t>(bytes) * 10'000'000 / baud_;
}

std::size_t Pacer::budget(std::uint64_t now_us, std::size_t unit_bytes) const {
  if (!baud_) return std::numeric_limits<std::size_t>::max();
  const std::uint64_t ahead_us = idle_at_us_ > now_us ? idle_at_us_ - now_us : 0;
  if (ahead_us >= window_us) return 0;
  const auto fits = static_cast<std::size_t>((window_us - ahead_us) * baud_ / 10'000'000);
  // An idle line takes at least one byte: at 100 baud the window holds 0.4 bytes, which truncates
  // to 0, and nothing would ever go out.
  if (ahead_us == 0) return std::max<std::size_t>(fits, 1);
  return fits >= unit_bytes ? fits : 0;
}

std::uint64_t Pacer::room_at_us(std::size_t bytes) const {
  if (!baud_) return 0;
  const std::uint64_t need_us = time_us(bytes);
  if (need_us > window_us) return idle_at_us_;
  const std::uint64_t ahead_allowed_us = window_us - need_us;
  return idle_at_us_ > ahead_allowed_us ? idle_at_us_ - ahead_allowed_us : 0;
}

void Pacer::sent(std::size_t bytes, std::uint64_t now_us) {
  if (!baud_) return;
  // Counting from now when the line was already idle keeps unused time from piling up as credit.
  idle_at_us_ = std::max(idle_at_us_, now_us) + time_us(bytes);
}

}  // namespace hosts::door
