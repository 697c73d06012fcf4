// The BIOS keyboard handler: translation, queue limit, Ctrl+Break.
#include "pc/keyboard.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::pair<int, int>> drain(pc::Keyboard& kb) {
  std::vector<std::pair<int, int>> keys;
  while (auto k = kb.take()) keys.emplace_back(k->ascii, k->scan);
  return keys;
}

TEST(Keyboard, RawScanCodesAreTranslatedWithTheShiftState) {
  pc::Keyboard kb;
  for (std::uint8_t b : {0x1E, 0x9E,                          // a
                         0x2A, 0x1E, 0x9E, 0x03, 0x83, 0xAA,  // A @
                         0xE0, 0x48, 0xE0, 0xC8,              // Up
                         0x1D, 0x20, 0xA0, 0x9D,              // Ctrl+D
                         0x38, 0x20, 0xA0, 0xB8,              // Alt+D
                         0x4A, 0xCA, 0x47, 0xC7,              // keypad minus, keypad Home
                         0x1C, 0x9C}) {                       // Enter
    kb.scan_byte(b);
  }
  EXPECT_EQ(drain(kb), (std::vector<std::pair<int, int>>{{'a', 0x1E},
                                                         {'A', 0x1E},
                                                         {'@', 0x03},
                                                         {0, 0x48},
                                                         {4, 0x20},
                                                         {0, 0x20},
                                                         {'-', 0x4A},
                                                         {0, 0x47},
                                                         {13, 0x1C}}));
}

TEST(Keyboard, QueueHoldsFifteenKeystrokes) {
  pc::Keyboard kb;
  for (int i = 0; i < 20; ++i) kb.type(0x1E, static_cast<std::uint8_t>('a' + i));
  EXPECT_EQ(kb.queued(), 15u);
  auto keys = drain(kb);
  EXPECT_EQ(keys.front().first, 'a');
  EXPECT_EQ(keys.back().first, 'a' + 14);
}

TEST(Keyboard, CtrlBreakSetsTheFlagUnlessFilteredOut) {
  pc::Keyboard kb;
  kb.type(0x1E, 'a');
  kb.ctrl_break();
  EXPECT_TRUE(kb.break_pending());
  EXPECT_EQ(drain(kb),
            (std::vector<std::pair<int, int>>{{0, 0}}));  // the queue holds a null key only
  kb.clear_break();

  kb.set_filter([](std::uint8_t b) { return b == 0x01; });
  kb.ctrl_break();
  EXPECT_FALSE(kb.break_pending());
  EXPECT_EQ(kb.queued(), 0u);
}

TEST(Keyboard, ScanCodeForCharacterFollowsTheUsLayout) {
  EXPECT_EQ(pc::scan_code_for_char('a'), 0x1E);
  EXPECT_EQ(pc::scan_code_for_char('A'), 0x1E);
  EXPECT_EQ(pc::scan_code_for_char('!'), 0x02);
  EXPECT_EQ(pc::scan_code_for_char('?'), 0x35);
  EXPECT_EQ(pc::scan_code_for_char(' '), 0x39);
  EXPECT_EQ(pc::scan_code_for_char(0x82), 0);   // é has no key
  EXPECT_EQ(pc::scan_code_for_char(1), 0x1E);   // Ctrl+A
  EXPECT_EQ(pc::scan_code_for_char(26), 0x2C);  // Ctrl+Z
  EXPECT_EQ(pc::scan_code_for_char(8), 0x0E);   // Backspace, not Ctrl+H
  EXPECT_EQ(pc::scan_code_for_char(27), 0x01);  // Esc
  EXPECT_EQ(pc::scan_code_for_char(28), 0);
}

}  // namespace
