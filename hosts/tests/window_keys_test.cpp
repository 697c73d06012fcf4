// The window's own part of the key path: SDL's text events paired with the
// key-down before them (the shared meaning of keys is key_policy_test.cpp's).
#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>

#include <vector>

#include "hosts/window/key_translator.h"
#include "pc/scancodes.h"

namespace hosts::window {
namespace {

namespace sc = pc::scan;

Keystroke key(std::uint8_t scan, std::uint8_t ascii, bool ext = false) {
  return {Keystroke::Kind::key, scan, ascii, ext};
}

TEST(WindowKeys, AKeypadOperatorSwallowsOnlyItsOwnTextEvent) {
  KeyTranslator t;
  std::vector<Keystroke> out;
  t.key_down(SDL_SCANCODE_KP_MINUS, KMOD_NUM, 1000, out);
  t.text("-", 1000, out);
  t.key_down(SDL_SCANCODE_MINUS, 0, 1200, out);
  t.text("-", 1200, out);
  EXPECT_EQ(out, (std::vector<Keystroke>{key(sc::kp_minus, '-'), key(sc::minus, '-')}));
}

TEST(WindowKeys, TextLongAfterItsKeyTakesTheCharactersOwnScanCode) {
  KeyTranslator t;
  std::vector<Keystroke> out;
  t.key_down(SDL_SCANCODE_2, 0, 1000, out);
  t.text("a", 1500, out);  // an input method's late text: not the 2 key's
  t.key_down(SDL_SCANCODE_KP_PLUS, KMOD_NUM, 2000, out);
  t.text("b", 2500, out);  // the keypad's swallowing is over by then
  EXPECT_EQ(out, (std::vector<Keystroke>{key(sc::letter('a'), 'a'), key(sc::kp_plus, '+'),
                                         key(sc::letter('b'), 'b')}));
}

}  // namespace
}  // namespace hosts::window
