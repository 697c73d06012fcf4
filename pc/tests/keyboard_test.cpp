// The BIOS keyboard handler: translation, queue limit, Ctrl+Break.
#include "pc/keyboard.h"

#include <gtest/gtest.h>

#include "pc/scancodes.h"

namespace {

namespace sc = pc::scan;
using sc::released;

// Takes keystrokes oldest first until take() gives an empty optional, so the queue is empty
// afterwards. Each pair is the character, then the scan code.
std::vector<std::pair<int, int>> drain(pc::Keyboard& kb) {
  std::vector<std::pair<int, int>> keys;
  while (auto k = kb.take()) keys.emplace_back(k->ascii, k->scan);
  return keys;
}

TEST(Keyboard, RawScanCodesAreTranslatedWithTheShiftState) {
  pc::Keyboard kb;
  const auto a = sc::letter('a'), d = sc::letter('d'), two = sc::digit(2);
  const std::uint8_t e0 = sc::extended_prefix;
  // Each row is one press with its modifiers, as bytes from the keyboard. All rows go through the
  // same Keyboard, so a row must release the modifiers it pressed, or the shift state would change
  // how the later rows are translated.
  const std::vector<std::vector<std::uint8_t>> presses = {
      {a, released(a)},                                                                // a
      {sc::left_shift, a, released(a), two, released(two), released(sc::left_shift)},  // A @
      {e0, sc::up, e0, released(sc::up)},                                              // Up
      {sc::ctrl, d, released(d), released(sc::ctrl)},                                  // Ctrl+D
      {sc::alt, d, released(d), released(sc::alt)},                                    // Alt+D
      {sc::kp_minus, released(sc::kp_minus)},
      {sc::home, released(sc::home)},  // keypad 7
      {sc::enter, released(sc::enter)},
  };
  for (const auto& bytes : presses)
    for (std::uint8_t b : bytes) kb.scan_byte(b);
  // Eight rows give nine keystrokes, as the Shift row types two. Modifiers, releases and the E0
  // prefix queue nothing of their own. Ctrl+D gives 4, D being the fourth letter; Alt+D gives
  // character 0, so only its scan code tells which key it was.
  EXPECT_EQ(drain(kb), (std::vector<std::pair<int, int>>{{'a', a},
                                                         {'A', a},
                                                         {'@', two},
                                                         {0, sc::up},
                                                         {4, d},
                                                         {0, d},
                                                         {'-', sc::kp_minus},
                                                         {0, sc::home},  // keypad 7, Num Lock off
                                                         {13, sc::enter}}));
}

TEST(Keyboard, QueueHoldsFifteenKeystrokes) {
  pc::Keyboard kb;
  // Twenty different characters go in, 'a' to 't', so that the ones left show which end of the
  // queue was cut.
  for (int i = 0; i < 20; ++i) kb.type(sc::letter('a'), static_cast<std::uint8_t>('a' + i));
  EXPECT_EQ(kb.queued(), 15u);
  auto keys = drain(kb);
  EXPECT_EQ(keys.front().first, 'a');
  // The first fifteen stay, 'a' to 'o': a full queue drops the new keystroke and keeps the old
  // ones.
  EXPECT_EQ(keys.back().first, 'a' + 14);
}

TEST(Keyboard, CtrlBreakSetsTheFlagUnlessFilteredOut) {
  pc::Keyboard kb;
  // A key waiting before the break, to show that the break throws away what was queued.
  kb.type(sc::letter('a'), 'a');
  kb.ctrl_break();
  EXPECT_TRUE(kb.break_pending());
  EXPECT_EQ(drain(kb),
            (std::vector<std::pair<int, int>>{{0, 0}}));  // the queue holds a null key only
  // The flag stays set until cleared, and draining the queue does not touch it. Without this the
  // check for no pending break below would fail.
  kb.clear_break();

  // The filter sees each raw byte, and true lets it through. Here only Esc passes, so the bytes of
  // Ctrl+Break are dropped before they can set the flag or queue the null key.
  kb.set_filter([](std::uint8_t b) { return b == sc::esc; });
  kb.ctrl_break();
  EXPECT_FALSE(kb.break_pending());
  EXPECT_EQ(kb.queued(), 0u);
}

TEST(Keyboard, ScanCodeForCharacterFollowsTheUsLayout) {
  // Both cases of a letter give the same code, as do '!' and '1': the code names the key, and
  // Shift is not part of it.
  EXPECT_EQ(pc::scan_code_for_char('a'), sc::letter('a'));
  EXPECT_EQ(pc::scan_code_for_char('A'), sc::letter('a'));
  EXPECT_EQ(pc::scan_code_for_char('!'), sc::digit(1));
  EXPECT_EQ(pc::scan_code_for_char('?'), sc::slash);
  EXPECT_EQ(pc::scan_code_for_char(' '), sc::space);
  // 0 means that no key types the character.
  EXPECT_EQ(pc::scan_code_for_char(0x82), 0);              // é has no key
  // Codes 1 to 26 stand for Ctrl with a letter, 1 for A and 26 for Z, except where a key of its
  // own gives the code, such as 8 below. 28 is past the letters and has none.
  EXPECT_EQ(pc::scan_code_for_char(1), sc::letter('a'));   // Ctrl+A
  EXPECT_EQ(pc::scan_code_for_char(26), sc::letter('z'));  // Ctrl+Z
  EXPECT_EQ(pc::scan_code_for_char(8), sc::backspace);     // Backspace, not Ctrl+H
  EXPECT_EQ(pc::scan_code_for_char(27), sc::esc);          // Esc
  EXPECT_EQ(pc::scan_code_for_char(28), 0);
}

// The named codes and the BIOS's layout table are written apart: they must
// agree key for key, and with the bytes a real keyboard sends.
TEST(Keyboard, NamedScanCodesAgreeWithTheLayout) {
  for (char c = 'a'; c <= 'z'; ++c) EXPECT_EQ(pc::scan_code_for_char(c), sc::letter(c)) << c;
  for (int d = 0; d <= 9; ++d)
    EXPECT_EQ(pc::scan_code_for_char(static_cast<std::uint8_t>('0' + d)), sc::digit(d)) << d;
  const std::pair<char, std::uint8_t> named[] = {{27, sc::esc},
                                                 {'-', sc::minus},
                                                 {'=', sc::equals},
                                                 {8, sc::backspace},
                                                 {9, sc::tab},
                                                 {'[', sc::left_bracket},
                                                 {']', sc::right_bracket},
                                                 {13, sc::enter},
                                                 {';', sc::semicolon},
                                                 {'\'', sc::apostrophe},
                                                 {'`', sc::grave},
                                                 {'\\', sc::backslash},
                                                 {',', sc::comma},
                                                 {'.', sc::period},
                                                 {'/', sc::slash},
                                                 {' ', sc::space}};
  // The failure message prints the character as a number, since several of these are control
  // codes.
  for (const auto& [c, code] : named)
    EXPECT_EQ(pc::scan_code_for_char(static_cast<std::uint8_t>(c)), code) << int{c};
  // The checks above would still pass if both tables were wrong in the same way, so these are
  // compared with fixed bytes. F1 to F10 run from 0x3B to 0x44, but F11 and F12 jump to 0x57 and
  // 0x58. A release is the press code with the top bit set: 0x1E becomes 0x9E.
  EXPECT_EQ((std::vector<int>{sc::letter('q'), sc::letter('m'), sc::digit(0), sc::function_key(1),
                              sc::function_key(10), sc::function_key(11), sc::function_key(12),
                              sc::home, sc::kp_star, sc::kp_minus, sc::del, sc::keypad_digits[5],
                              released(sc::letter('a')), sc::extended_prefix}),
            (std::vector<int>{0x10, 0x32, 0x0B, 0x3B, 0x44, 0x57, 0x58, 0x47, 0x37, 0x4A, 0x53,
                              0x4C, 0x9E, 0xE0}));
}

}  // namespace
