/*
 * Turns a PC key and its modifiers into a keystroke, a request to the host, or word that the
 * layout decides the character. key_meaning is a chain of tests where the first match wins, so the
 * order of the tests is part of the rules. The small helpers only sort scan codes into groups.
 */
#include "hosts/key_policy.h"

#include <algorithm>

#include "pc/scancodes.h"

namespace hosts {
namespace {

namespace scan = pc::scan;

// Pause sends Num Lock's code behind the prefix.
constexpr PcKey pause_key{scan::num_lock, true};

bool is_shift_key(std::uint8_t s) {
  return s == scan::ctrl || s == scan::left_shift || s == scan::right_shift || s == scan::alt ||
         s == scan::caps_lock || s == scan::num_lock || s == scan::scroll_lock;
}

bool is_function_key(std::uint8_t s) {
  return (s >= scan::function_key(1) && s <= scan::function_key(10)) ||
         s == scan::function_key(11) || s == scan::function_key(12);
}

// The keypad's point counts with the digits. The same scan codes behind the prefix are the grey
// keys and do not match.
bool is_keypad_digit(PcKey k) {
  return !k.extended && (std::find(scan::keypad_digits.begin(), scan::keypad_digits.end(),
                                   k.scan) != scan::keypad_digits.end() ||
                         k.scan == scan::del);
}

std::optional<int> letter_index(PcKey k) {
  if (k.extended) return std::nullopt;
  const auto it = std::find(scan::letters.begin(), scan::letters.end(), k.scan);
  if (it == scan::letters.end()) return std::nullopt;
  return static_cast<int>(it - scan::letters.begin());
}

KeyMeaning gives(std::uint8_t s, std::uint8_t ascii, bool extended = false,
                 bool eats_text = false) {
  return {Keystroke{Keystroke::Kind::key, s, ascii, extended}, false, eats_text};
}

}  // namespace

KeyMeaning key_meaning(PcKey key, KeyModifiers mods) {
  if (key.scan == 0) return {};
  // This must come before the shift-key test, which would swallow Pause and Scroll Lock.
  if (mods.ctrl &&
      (key == pause_key || key.scan == scan::scroll_lock || key == PcKey{scan::letter('c'), false}))
    return {Keystroke{Keystroke::Kind::ctrl_break}, false, true};
  if (mods.alt && key.scan == scan::enter) return {Keystroke{Keystroke::Kind::toggle_fullscreen}};
  if (is_shift_key(key.scan)) return {};
  if (!key.extended) {
    switch (key.scan) {
      case scan::esc:
        return gives(key.scan, 27);
      case scan::backspace:
        return gives(key.scan, 8);
      case scan::tab:
        return gives(key.scan, mods.shift ? 0 : 9);
      case scan::kp_minus:
        return gives(key.scan, '-', false, true);
      case scan::kp_plus:
        return gives(key.scan, '+', false, true);
      case scan::kp_star:
        return gives(key.scan, '*', false, true);
      default:
        break;
    }
  }
  if (key.scan == scan::enter) return gives(scan::enter, 13);
  // Tested before the extended keys below, which would give it character 0.
  if (key == PcKey{scan::slash, true}) return gives(scan::slash, '/', true, true);  // keypad /
  if (key.extended || is_function_key(key.scan)) return gives(key.scan, 0, key.extended);
  // With Num Lock on, a digit key goes on to the tests below and, without Alt, types its
  // character.
  if (is_keypad_digit(key) && !mods.num_lock) return gives(key.scan, 0);
  if (mods.alt) return gives(key.scan, 0, false, true);
  if (mods.ctrl) {
    // Ctrl+A has index 0 and gives 1, Ctrl+Z gives 26. Ctrl with a key that is no letter falls
    // through to the layout's character.
    if (const auto i = letter_index(key))
      return gives(key.scan, static_cast<std::uint8_t>(*i + 1), false, true);
  }
  return {std::nullopt, true, false};
}

}  // namespace hosts
