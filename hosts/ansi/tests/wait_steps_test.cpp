// The terminal host's wait: how long it waits for input and when it goes
// back to the program.
#include "hosts/ansi/wait_steps.h"

#include <gtest/gtest.h>

namespace hosts::ansi {
namespace {

TEST(TerminalWait, TimeoutFollowsTheDeadlineTheHoldAndAHalfReadKey) {
  struct Case {
    std::optional<std::int64_t> sleep_left_ms;
    bool holding;
    std::optional<std::int64_t> key_left_ms;
    int want_ms;
  };
  const Case cases[] = {
      {std::nullopt, false, std::nullopt, 0},  // a look: no waiting
      {25, false, std::nullopt, 25},
      {-3, false, std::nullopt, 0},  // a deadline already past
      {5'000'000'000, false, std::nullopt, 1'000'000},
      {25, true, std::nullopt, -1},  // held until a signal or a key
      {std::nullopt, true, 30, 30},  // a lone Esc is still decided while held
      {50, false, 30, 30},
      {10, false, 30, 10},
      {std::nullopt, false, 30, 0},
      {50, false, -1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(input_timeout_ms(c.sleep_left_ms, c.holding, c.key_left_ms), c.want_ms)
        << c.sleep_left_ms.value_or(-99) << " " << c.holding << " " << c.key_left_ms.value_or(-99);
  }
}

TEST(TerminalWait, OnlyCtrlCOrASignalEndsTheHold) {
  WaitTurn t;
  t.holding = true;
  t.delivered = t.wake_on_input = t.deadline_passed = true;
  EXPECT_EQ(after_turn(t), WaitNext::go_on);
  t.ctrl_c = true;
  EXPECT_EQ(after_turn(t), WaitNext::end_hold);
  t.ctrl_c = false;
  t.quit = true;
  EXPECT_EQ(after_turn(t), WaitNext::end_hold);
}

TEST(TerminalWait, BackToTheProgramOnAKeyItWaitsForOrAtTheDeadline) {
  WaitTurn t;
  EXPECT_EQ(after_turn(t), WaitNext::go_on);
  t.delivered = true;
  EXPECT_EQ(after_turn(t), WaitNext::go_on);  // a key during a delay does not cut it short
  t.wake_on_input = true;
  EXPECT_EQ(after_turn(t), WaitNext::back_to_program);
  t.delivered = false;
  t.deadline_passed = true;
  EXPECT_EQ(after_turn(t), WaitNext::back_to_program);
}

TEST(TerminalWait, AQuitCutsAnyWaitShort) {
  WaitTurn t;
  t.quit = true;
  EXPECT_EQ(after_turn(t), WaitNext::back_to_program);  // a delay with its deadline ahead
  t.wake_on_input = true;
  EXPECT_EQ(after_turn(t), WaitNext::back_to_program);  // a wait for a key
}

}  // namespace
}  // namespace hosts::ansi
