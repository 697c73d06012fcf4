// The page's own part of the key path: the keys the browser keeps, and
// typed text (the shared meaning of keys is key_policy_test.cpp's).
#include <gtest/gtest.h>

#include <vector>

#include "hosts/web/key_map.h"
#include "pc/scancodes.h"

namespace hosts::web {
namespace {

namespace sc = pc::scan;

Keystroke key(std::uint8_t scan, std::uint8_t ascii, bool ext = false) {
  return {Keystroke::Kind::key, scan, ascii, ext};
}

TEST(WebKeys, TheBrowsersOwnKeysAndKeysWithoutACharacterGiveNothing) {
  struct Case {
    const char* code;
    const char* key;
    KeyModifiers mods;
  };
  const Case cases[] = {
      {"KeyR", "r", {.ctrl = true}},
      {"KeyW", "w", {.ctrl = true}},
      {"Tab", "Tab", {.ctrl = true}},
      {"F5", "F5", {}},
      {"F12", "F12", {}},
      {"KeyI", "I", {.ctrl = true, .shift = true}},
      {"KeyE", "Dead", {}},  // a dead key: its character comes as text
      {"Unknown", "x", {}},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(map_key(c.code, c.key, c.mods).empty()) << c.code << " " << c.key;
  // Ctrl+C stays the program's: the browser's copy is not worth a Ctrl+Break.
  EXPECT_EQ(map_key("KeyC", "c", {.ctrl = true}),
            (std::vector<Keystroke>{{Keystroke::Kind::ctrl_break}}));
}

TEST(WebKeys, TextBecomesKeystrokesOfItsCharacters) {
  EXPECT_EQ(map_text("a\xc3\xa9\xe2\x82\xac"
                     "B"),
            (std::vector<Keystroke>{key(sc::letter('a'), 'a'), key(0x00, 0x82),
                                    key(sc::letter('b'), 'B')}));
  EXPECT_TRUE(map_text("\xff").empty());  // malformed UTF-8
}

}  // namespace
}  // namespace hosts::web
