/*
 * Checks how SDL key and text events combine into PC keystrokes. SDL reports a printable key
 * twice, first as a key press and then as text, and the translator must queue one keystroke for
 * the pair. The table test plays each case through key_down and, where there is text, through
 * text, both appending to the same vector. The last test plays two keys through one translator to
 * check what it remembers between events.
 */
#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/window/key_translator.h"
#include "pc/scancodes.h"

namespace hosts::window {
namespace {

namespace sc = pc::scan;

// Builds an expected keystroke; with ext false, scan code home stands for the keypad's 7, with ext
// true for the separate Home key.
KeyOut key(std::uint8_t scan, std::uint8_t ascii, bool ext = false) {
  return {KeyOut::Kind::key, scan, ascii, ext};
}

struct Case {
  const char* name;
  int scancode;
  int mod;
  const char* text;  // the text event SDL sends after the key, if any
  std::vector<KeyOut> expected;
};

TEST(WindowKeys, SdlEventsBecomePcKeystrokes) {
  // Some cases carry text that must not add a second keystroke: alt+d expects only character 0,
  // and ctrl+c only the break.
  const Case cases[] = {
      {"esc", SDL_SCANCODE_ESCAPE, 0, nullptr, {key(sc::esc, 27)}},
      {"keypad minus", SDL_SCANCODE_KP_MINUS, KMOD_NUM, "-", {key(sc::kp_minus, '-')}},
      {"keypad plus", SDL_SCANCODE_KP_PLUS, KMOD_NUM, "+", {key(sc::kp_plus, '+')}},
      {"minus", SDL_SCANCODE_MINUS, 0, "-", {key(sc::minus, '-')}},
      {"plus is shift+equals", SDL_SCANCODE_EQUALS, KMOD_LSHIFT, "+", {key(sc::equals, '+')}},
      {"up", SDL_SCANCODE_UP, 0, nullptr, {key(sc::up, 0, true)}},
      {"down", SDL_SCANCODE_DOWN, 0, nullptr, {key(sc::down, 0, true)}},
      {"left", SDL_SCANCODE_LEFT, 0, nullptr, {key(sc::left, 0, true)}},
      {"right", SDL_SCANCODE_RIGHT, 0, nullptr, {key(sc::right, 0, true)}},
      {"home", SDL_SCANCODE_HOME, 0, nullptr, {key(sc::home, 0, true)}},
      {"end", SDL_SCANCODE_END, 0, nullptr, {key(sc::end, 0, true)}},
      {"delete", SDL_SCANCODE_DELETE, 0, nullptr, {key(sc::del, 0, true)}},
      {"backspace", SDL_SCANCODE_BACKSPACE, 0, nullptr, {key(sc::backspace, 8)}},
      {"alt+d", SDL_SCANCODE_D, KMOD_LALT, "d", {key(sc::letter('d'), 0)}},
      {"enter", SDL_SCANCODE_RETURN, 0, nullptr, {key(sc::enter, 13)}},
      {"space", SDL_SCANCODE_SPACE, 0, " ", {key(sc::space, ' ')}},
      {"shifted letter", SDL_SCANCODE_M, KMOD_LSHIFT, "M", {key(sc::letter('m'), 'M')}},
      {"layout character",
       SDL_SCANCODE_2,
       0,
       "\xc3\xa9",
       {key(sc::digit(2), 0x82)}},  // é on a French 2
      {"keypad 7 without numlock is home", SDL_SCANCODE_KP_7, 0, nullptr, {key(sc::home, 0)}},
      {"ctrl+c is break",
       SDL_SCANCODE_C,
       KMOD_LCTRL,
       "c",
       {{KeyOut::Kind::ctrl_break, 0, 0, false}}},
      {"ctrl+pause is break",
       SDL_SCANCODE_PAUSE,
       KMOD_LCTRL,
       nullptr,
       {{KeyOut::Kind::ctrl_break, 0, 0, false}}},
      {"alt+enter toggles full screen",
       SDL_SCANCODE_RETURN,
       KMOD_LALT,
       nullptr,
       {{KeyOut::Kind::toggle_fullscreen, 0, 0, false}}},
      {"shift alone queues nothing", SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, nullptr, {}},
  };
  for (const Case& c : cases) {
    // A new translator for each case, so that no state from an earlier key press leaks into the
    // next.
    KeyTranslator t;
    std::vector<KeyOut> out;
    t.key_down(c.scancode, c.mod, 1000, out);
    // Comes 1 ms after the key press, so pairing cannot depend on equal timestamps.
    if (c.text) t.text(c.text, 1001, out);
    EXPECT_EQ(out, c.expected) << c.name;
  }
}

// The keypad minus yields its keystroke and its own text adds none. The main minus 200 ms later
// sends the same text, which must still count, so exactly two keystrokes are expected.
TEST(WindowKeys, AKeypadOperatorSwallowsOnlyItsOwnTextEvent) {
  KeyTranslator t;
  std::vector<KeyOut> out;
  t.key_down(SDL_SCANCODE_KP_MINUS, KMOD_NUM, 1000, out);
  t.text("-", 1000, out);
  t.key_down(SDL_SCANCODE_MINUS, 0, 1200, out);
  t.text("-", 1200, out);
  EXPECT_EQ(out, (std::vector<KeyOut>{key(sc::kp_minus, '-'), key(sc::minus, '-')}));
}

}  // namespace
}  // namespace hosts::window
