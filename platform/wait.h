// How long a wait of the platform layer may take.
#pragma once

#include <chrono>
#include <optional>

namespace platform {

using Clock = std::chrono::steady_clock;
// Until when a wait may last; none: until what it waits for happens.
using Deadline = std::optional<Clock::time_point>;

// `ms` from now; a negative `ms` is no deadline.
inline Deadline after_ms(int ms) {
  if (ms < 0) return std::nullopt;
  return Clock::now() + std::chrono::milliseconds(ms);
}

}  // namespace platform
