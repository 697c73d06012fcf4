/*
 * Checks how browser key events and plain text turn into PC keystrokes, each a scan code with a
 * character byte. A table drives map_key with the event's code, key and modifiers, and a second
 * test feeds UTF-8 strings to map_text. Both compare whole vectors, so an extra or missing
 * keystroke fails too.
 */
#include <gtest/gtest.h>

#include <vector>

#include "hosts/web/key_map.h"

namespace hosts::web {
namespace {

// Builds an expected keystroke; ext tells the grey arrow and Delete keys from the keypad keys
// sharing their scan codes.
WebKey key(std::uint8_t scan, std::uint8_t ascii, bool ext = false) {
  return {WebKey::Kind::key, scan, ascii, ext};
}
const WebKey ctrl_break{WebKey::Kind::ctrl_break};
const WebKey fullscreen{WebKey::Kind::toggle_fullscreen};

TEST(WebKeys, BrowserKeyEventsBecomePcKeystrokes) {
  const Modifiers none{};
  const Modifiers shift{.shift = true};
  const Modifiers ctrl{.ctrl = true};
  const Modifiers alt{.alt = true};
  // Num lock counts as on by default: Numpad7 expects '7' with none and character 0 here.
  const Modifiers no_num_lock{.num_lock = false};
  struct Case {
    const char* code;
    const char* key;
    Modifiers mods;
    std::vector<WebKey> expected;
  };
  // The scan code follows the physical key and the character follows the layout: Digit2 typing é
  // expects scan 0x03 with 0x82, its CP437 byte. An empty list means that nothing may be queued.
  const Case cases[] = {
      {"Escape", "Escape", none, {key(0x01, 27)}},
      {"NumpadSubtract", "-", none, {key(0x4A, '-')}},
      {"NumpadAdd", "+", none, {key(0x4E, '+')}},
      {"Minus", "-", none, {key(0x0C, '-')}},
      {"Equal", "+", shift, {key(0x0D, '+')}},
      {"ArrowUp", "ArrowUp", none, {key(0x48, 0, true)}},
      {"Delete", "Delete", none, {key(0x53, 0, true)}},
      {"Backspace", "Backspace", none, {key(0x0E, 8)}},
      {"Enter", "Enter", none, {key(0x1C, 13)}},
      {"NumpadEnter", "Enter", none, {key(0x1C, 13)}},
      {"Tab", "Tab", shift, {key(0x0F, 0)}},
      {"Space", " ", none, {key(0x39, ' ')}},
      {"KeyM", "M", shift, {key(0x32, 'M')}},
      {"Digit2", "\xc3\xa9", none, {key(0x03, 0x82)}},  // é on a French 2
      {"KeyD", "d", alt, {key(0x20, 0)}},
      {"KeyA", "a", ctrl, {key(0x1E, 1)}},
      {"Numpad7", "Home", no_num_lock, {key(0x47, 0)}},
      {"Numpad7", "7", none, {key(0x47, '7')}},
      {"F1", "F1", none, {key(0x3B, 0)}},
      {"KeyC", "c", ctrl, {ctrl_break}},
      {"Pause", "Cancel", ctrl, {ctrl_break}},
      {"Enter", "Enter", alt, {fullscreen}},
      {"F11", "F11", none, {fullscreen}},
      // The browser's own, and keys that type nothing.
      {"KeyR", "r", ctrl, {}},
      {"KeyW", "w", ctrl, {}},
      {"F5", "F5", none, {}},
      {"KeyI", "I", {.ctrl = true, .shift = true}, {}},
      {"ShiftLeft", "Shift", shift, {}},
      {"Pause", "Pause", none, {}},
      {"KeyE", "Dead", none, {}},          // a dead key: its character comes as text
      {"KeyQ", "\xe2\x82\xac", none, {}},  // € is not in CP437
      {"Unknown", "x", none, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(map_key(c.code, c.key, c.mods), c.expected) << c.code << " " << c.key;
}

TEST(WebKeys, TextBecomesKeystrokesOfItsCharacters) {
  // The euro sign is dropped, while é, on no key of the map, gets scan code 0. The literal is
  // split because B would extend the hex escape before it.
  EXPECT_EQ(map_text("a\xc3\xa9\xe2\x82\xac"
                     "B"),
            (std::vector<WebKey>{key(0x1E, 'a'), key(0x00, 0x82), key(0x30, 'B')}));
  EXPECT_TRUE(map_text("\xff").empty());  // malformed UTF-8
}

}  // namespace
}  // namespace hosts::web
