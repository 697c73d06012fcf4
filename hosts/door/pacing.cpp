#include "hosts/door/pacing.h"

#include <algorithm>

namespace hosts::door {

std::uint64_t Pacer::time_us(std::size_t bytes) const {
  if (!baud_) return 0;
  return static_cast<std::uint64_t>(bytes) * 10'000'000 / baud_;
}

std::size_t Pacer::budget(std::uint64_t now_us, std::size_t min_bytes) const {
  if (!baud_) return std::numeric_limits<std::size_t>::max();
  const std::uint64_t ahead_us = idle_at_us_ > now_us ? idle_at_us_ - now_us : 0;
  if (ahead_us >= window_us) return 0;
  const auto fits = static_cast<std::size_t>((window_us - ahead_us) * baud_ / 10'000'000);
  return ahead_us == 0 ? std::max(fits, min_bytes) : fits;
}

void Pacer::sent(std::size_t bytes, std::uint64_t now_us) {
  if (!baud_) return;
  idle_at_us_ = std::max(idle_at_us_, now_us) + time_us(bytes);
}

}  // namespace hosts::door
