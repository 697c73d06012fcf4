#include "hosts/ansi/wait_steps.h"

#include <algorithm>

namespace hosts::ansi {

int input_timeout_ms(std::optional<std::int64_t> sleep_left_ms, bool holding,
                     std::optional<std::int64_t> key_left_ms) {
  int timeout_ms = 0;
  if (sleep_left_ms) {
    timeout_ms = static_cast<int>(std::clamp<std::int64_t>(*sleep_left_ms, 0, 1000 * 1000));
  }
  if (holding) timeout_ms = -1;
  if (key_left_ms) {
    const int until_key = static_cast<int>(std::clamp<std::int64_t>(*key_left_ms, 0, 1000 * 1000));
    if (timeout_ms < 0 || until_key < timeout_ms) timeout_ms = until_key;
  }
  return timeout_ms;
}

WaitNext after_turn(const WaitTurn& turn) {
  if (turn.holding) {
    // Only Ctrl+C or a signal ends the wait for a larger terminal.
    return turn.quit || turn.ctrl_c ? WaitNext::end_hold : WaitNext::go_on;
  }
  // A quit goes to the program at once: it ends the run at its next check.
  if (turn.quit) return WaitNext::back_to_program;
  if (turn.delivered && turn.wake_on_input) return WaitNext::back_to_program;
  return turn.deadline_passed ? WaitNext::back_to_program : WaitNext::go_on;
}

}  // namespace hosts::ansi
