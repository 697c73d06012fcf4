/*
 * Works out the caller's state from the clock and the two limits alone, keeping nothing between
 * calls. Both functions take their moments from marks(), so the wait that time_to_next_state()
 * returns ends just when time_state() may answer differently. A new key moves the idle marks, so
 * the wait has to be asked for again after one.
 */
#include "hosts/door/time_limits.h"

#include <algorithm>

namespace hosts::door {

namespace {

// The moments (from the start) of a limit's warning and end.
struct Marks {
  std::uint64_t warn_ms, end_ms;
};

Marks marks(std::uint64_t start_ms, std::uint64_t limit_ms) {
  const std::uint64_t end = start_ms + limit_ms;
  // A limit under a minute warns from its start, as the min keeps the subtraction from going below
  // start_ms.
  return {end - std::min(limit_ms, TimeLimits::warning_ms), end};
}

}  // namespace

TimeState time_state(const TimeLimits& limits, std::uint64_t now_ms, std::uint64_t last_key_ms) {
  const bool session = limits.session_ms != 0, idle = limits.idle_ms != 0;
  const Marks s = marks(0, limits.session_ms), i = marks(last_key_ms, limits.idle_ms);
  if (session && now_ms >= s.end_ms) return TimeState::end_session;
  if (idle && now_ms >= i.end_ms) return TimeState::end_idle;
  if (session && now_ms >= s.warn_ms) return TimeState::warn_session;
  if (idle && now_ms >= i.warn_ms) return TimeState::warn_idle;
  return TimeState::ok;
}

std::uint64_t time_to_next_state(const TimeLimits& limits, std::uint64_t now_ms,
                                 std::uint64_t last_key_ms) {
  std::uint64_t next = 0;
  auto consider = [&](std::uint64_t at_ms) {
    // Moments already reached are passed over, so a found wait is at least 1 and 0 can stand for
    // none.
    if (at_ms > now_ms && (next == 0 || at_ms - now_ms < next)) next = at_ms - now_ms;
  };
  if (limits.session_ms) {
    const Marks s = marks(0, limits.session_ms);
    consider(s.warn_ms);
    consider(s.end_ms);
  }
  if (limits.idle_ms) {
    const Marks i = marks(last_key_ms, limits.idle_ms);
    consider(i.warn_ms);
    consider(i.end_ms);
  }
  return next;
}

}  // namespace hosts::door
