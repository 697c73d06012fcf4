// What a key means to the programs, one table of cases held to both hosts
// whose devices report physical keys: the window (SDL's scancodes and text
// events) and the page (KeyboardEvent.code and .key).
#include "hosts/key_policy.h"

#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/web/key_map.h"
#include "hosts/window/key_translator.h"
#include "pc/scancodes.h"

namespace hosts {
namespace {

namespace sc = pc::scan;

// ext marks the keys that send an extended code: in the table these are the separate arrows, Home,
// End, Delete and the keypad's slash.
Keystroke key(std::uint8_t scan, std::uint8_t ascii, bool ext = false) {
  return {Keystroke::Kind::key, scan, ascii, ext};
}
const Keystroke ctrl_break{Keystroke::Kind::ctrl_break};
const Keystroke fullscreen{Keystroke::Kind::toggle_fullscreen};

// Only the left-hand Ctrl, Alt and Shift bits are set, so the table does not cover the right-hand
// keys.
int sdl_mods(KeyModifiers m) {
  return (m.ctrl ? KMOD_LCTRL : 0) | (m.alt ? KMOD_LALT : 0) | (m.shift ? KMOD_LSHIFT : 0) |
         (m.num_lock ? KMOD_NUM : 0);
}

// One physical key press, named once for each host, with the modifiers held and the keystrokes
// both hosts must give for it. An empty expected list means that the key must queue nothing.
struct Case {
  const char* name;
  int sdl_scancode;
  const char* dom_code;
  KeyModifiers mods;
  // The layout's character (SDL's text event, KeyboardEvent.key), or none.
  const char* text;
  // Compared as a whole, so a missing, doubled or reordered keystroke fails the case.
  std::vector<Keystroke> expected;
};

// Num Lock is on unless a case turns it off: "keypad 7 with numlock" uses this value and expects
// '7'.
const KeyModifiers none{};
const KeyModifiers shift{.shift = true};
const KeyModifiers ctrl{.ctrl = true};
const KeyModifiers alt{.alt = true};
const KeyModifiers no_num_lock{.num_lock = false};

// The scan code follows the physical key and the character follows the layout: é on the 2 key
// keeps the scan code of 2 and becomes 0x82, its CP437 byte. Modifiers can override the character:
// Alt+D gives 0 and Ctrl+A gives 1 although the text is "d" or "a". Keypad 7 shares Home's scan
// code, but without the extended mark, and Num Lock decides between '7' and 0. A character that
// CP437 lacks, such as the euro sign, gives no keystroke at all.
const Case cases[] = {
    {"esc", SDL_SCANCODE_ESCAPE, "Escape", none, nullptr, {key(sc::esc, 27)}},
    {"keypad minus", SDL_SCANCODE_KP_MINUS, "NumpadSubtract", none, "-", {key(sc::kp_minus, '-')}},
    {"keypad plus", SDL_SCANCODE_KP_PLUS, "NumpadAdd", none, "+", {key(sc::kp_plus, '+')}},
    {"keypad star", SDL_SCANCODE_KP_MULTIPLY, "NumpadMultiply", none, "*", {key(sc::kp_star, '*')}},
    {"keypad slash",
     SDL_SCANCODE_KP_DIVIDE,
     "NumpadDivide",
     none,
     "/",
     {key(sc::slash, '/', true)}},
    {"minus", SDL_SCANCODE_MINUS, "Minus", none, "-", {key(sc::minus, '-')}},
    {"plus is shift+equals", SDL_SCANCODE_EQUALS, "Equal", shift, "+", {key(sc::equals, '+')}},
    {"up", SDL_SCANCODE_UP, "ArrowUp", none, nullptr, {key(sc::up, 0, true)}},
    {"down", SDL_SCANCODE_DOWN, "ArrowDown", none, nullptr, {key(sc::down, 0, true)}},
    {"left", SDL_SCANCODE_LEFT, "ArrowLeft", none, nullptr, {key(sc::left, 0, true)}},
    {"right", SDL_SCANCODE_RIGHT, "ArrowRight", none, nullptr, {key(sc::right, 0, true)}},
    {"home", SDL_SCANCODE_HOME, "Home", none, nullptr, {key(sc::home, 0, true)}},
    {"end", SDL_SCANCODE_END, "End", none, nullptr, {key(sc::end, 0, true)}},
    {"delete", SDL_SCANCODE_DELETE, "Delete", none, nullptr, {key(sc::del, 0, true)}},
    {"backspace", SDL_SCANCODE_BACKSPACE, "Backspace", none, nullptr, {key(sc::backspace, 8)}},
    {"enter", SDL_SCANCODE_RETURN, "Enter", none, nullptr, {key(sc::enter, 13)}},
    {"keypad enter is enter",
     SDL_SCANCODE_KP_ENTER,
     "NumpadEnter",
     none,
     nullptr,
     {key(sc::enter, 13)}},
    {"tab", SDL_SCANCODE_TAB, "Tab", none, nullptr, {key(sc::tab, 9)}},
    {"shift+tab", SDL_SCANCODE_TAB, "Tab", shift, nullptr, {key(sc::tab, 0)}},
    {"space", SDL_SCANCODE_SPACE, "Space", none, " ", {key(sc::space, ' ')}},
    {"shifted letter", SDL_SCANCODE_M, "KeyM", shift, "M", {key(sc::letter('m'), 'M')}},
    {"layout character",
     SDL_SCANCODE_2,
     "Digit2",
     none,
     "\xc3\xa9",
     {key(sc::digit(2), 0x82)}},  // é on a French 2
    {"alt+d", SDL_SCANCODE_D, "KeyD", alt, "d", {key(sc::letter('d'), 0)}},
    {"ctrl+a", SDL_SCANCODE_A, "KeyA", ctrl, "a", {key(sc::letter('a'), 1)}},
    {"f1", SDL_SCANCODE_F1, "F1", none, nullptr, {key(sc::function_key(1), 0)}},
    {"keypad 7 without numlock is home",
     SDL_SCANCODE_KP_7,
     "Numpad7",
     no_num_lock,
     nullptr,
     {key(sc::home, 0)}},
    {"keypad 7 with numlock", SDL_SCANCODE_KP_7, "Numpad7", none, "7", {key(sc::home, '7')}},
    {"ctrl+c is break", SDL_SCANCODE_C, "KeyC", ctrl, "c", {ctrl_break}},
    {"ctrl+pause is break", SDL_SCANCODE_PAUSE, "Pause", ctrl, nullptr, {ctrl_break}},
    {"ctrl+scroll lock is break",
     SDL_SCANCODE_SCROLLLOCK,
     "ScrollLock",
     ctrl,
     nullptr,
     {ctrl_break}},
    {"alt+enter toggles full screen", SDL_SCANCODE_RETURN, "Enter", alt, nullptr, {fullscreen}},
    {"shift alone queues nothing", SDL_SCANCODE_LSHIFT, "ShiftLeft", shift, nullptr, {}},
    {"pause alone queues nothing", SDL_SCANCODE_PAUSE, "Pause", none, nullptr, {}},
    {"a character CP437 lacks", SDL_SCANCODE_Q, "KeyQ", none, "\xe2\x82\xac", {}},  // €
};

TEST(KeyPolicy, TheWindowGivesEachKeyItsMeaning) {
  for (const Case& c : cases) {
    // A new translator for each case, so that no key held back by one case can reach the next.
    window::KeyTranslator t;
    std::vector<Keystroke> out;
    t.key_down(c.sdl_scancode, sdl_mods(c.mods), 1000, out);
    // The window learns of a key in two events, the press and then its text, and both add to the
    // same list. Where the press alone settles the meaning, as for Ctrl+C, the text that follows
    // must add nothing.
    if (c.text) t.text(c.text, 1001, out);
    EXPECT_EQ(out, c.expected) << c.name;
  }
}

TEST(KeyPolicy, ThePageGivesEachKeyItsMeaning) {
  // The page gets code and character in a single call, so there is no second event to pair up.
  // Keys without a character pass their code name as the key value, such as "Escape", which must
  // not be taken for typed text.
  for (const Case& c : cases)
    EXPECT_EQ(web::map_key(c.dom_code, c.text ? c.text : c.dom_code, c.mods), c.expected) << c.name;
}

}  // namespace
}  // namespace hosts
