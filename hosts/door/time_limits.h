// The caller's time: the minutes the BBS gave them, and how long they may
// sit without typing.  Each ends the run, with a warning a minute before.
#pragma once

#include <cstdint>

namespace hosts::door {

struct TimeLimits {
  std::uint64_t session_ms = 0;  // from the start; 0: none
  std::uint64_t idle_ms = 0;     // from the last key; 0: none
  static constexpr std::uint64_t warning_ms = 60'000;
};

enum class TimeState { ok, warn_session, warn_idle, end_session, end_idle };

// Where the caller stands at `now_ms` (from the start), the last key at
// `last_key_ms`.  An end comes before a warning, the session's before idling.
TimeState time_state(const TimeLimits& limits, std::uint64_t now_ms, std::uint64_t last_key_ms);

// Milliseconds from `now_ms` to the next change of time_state (none: 0).
std::uint64_t time_to_next_state(const TimeLimits& limits, std::uint64_t now_ms,
                                 std::uint64_t last_key_ms);

}  // namespace hosts::door
