// The decisions of the terminal host's wait, kept apart from the terminal:
// how long to wait for input, and what a turn of the wait leads to.
#pragma once

#include <cstdint>
#include <optional>

namespace hosts::ansi {

// Milliseconds to wait for input (-1: until something comes).  `sleep_left_ms`
// is the time to the program's deadline, none for a look without waiting;
// `holding` is the hold of a terminal too small for the page, which waits
// for a signal or a key; `key_left_ms` is the time until a half-read key
// sequence (a lone Esc) must be decided.
int input_timeout_ms(std::optional<std::int64_t> sleep_left_ms, bool holding,
                     std::optional<std::int64_t> key_left_ms);

// What came of one turn of the wait.
struct WaitTurn {
  bool holding = false;        // the terminal is too small for the page
  bool quit = false;           // a signal asks the run to end (now or in an earlier turn)
  bool ctrl_c = false;         // Ctrl+C came from the terminal
  bool delivered = false;      // a key reached the program's keyboard
  bool wake_on_input = false;  // the program waits for a key
  bool deadline_passed = false;
};

enum class WaitNext {
  go_on,            // wait again
  back_to_program,  // the wait is over
  end_hold,         // the hold ends as Ctrl+Break: back to the program with a break
};

WaitNext after_turn(const WaitTurn& turn);

}  // namespace hosts::ansi
