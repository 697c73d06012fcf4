/*
 * Turns browser key events and typed text into PC keystrokes, without keeping state between calls.
 * A key-down event goes through the code table to a PC key, then to key_meaning, whose answer is
 * weighed against the keys left to the browser; the event's own character is decoded only when
 * that answer asks for one. Typed text has no physical key, so it skips those steps and its scan
 * codes are found from the characters.
 */
#include "hosts/web/key_map.h"

#include <array>
#include <optional>
#include <string>

#include "pc/cp437.h"
#include "pc/keyboard.h"
#include "pc/scancodes.h"

namespace hosts::web {
namespace {

struct CodeKey {
  std::string_view code;
  // The second value, true in part of the table, marks a key sent behind the prefix: Enter and
  // NumpadEnter share scan::enter and differ only in this.
  PcKey key;
};

namespace scan = pc::scan;

// KeyboardEvent.code names of the PC keyboard's keys.
const CodeKey code_keys[] = {
    {"Escape", {scan::esc}},
    {"Digit1", {scan::digit(1)}},
    {"Digit2", {scan::digit(2)}},
    {"Digit3", {scan::digit(3)}},
    {"Digit4", {scan::digit(4)}},
    {"Digit5", {scan::digit(5)}},
    {"Digit6", {scan::digit(6)}},
    {"Digit7", {scan::digit(7)}},
    {"Digit8", {scan::digit(8)}},
    {"Digit9", {scan::digit(9)}},
    {"Digit0", {scan::digit(0)}},
    {"Minus", {scan::minus}},
    {"Equal", {scan::equals}},
    {"Backspace", {scan::backspace}},
    {"Tab", {scan::tab}},
    {"BracketLeft", {scan::left_bracket}},
    {"BracketRight", {scan::right_bracket}},
    {"Enter", {scan::enter}},
    {"ControlLeft", {scan::ctrl}},
    {"Semicolon", {scan::semicolon}},
    {"Quote", {scan::apostrophe}},
    {"Backquote", {scan::grave}},
    {"ShiftLeft", {scan::left_shift}},
    {"Backslash", {scan::backslash}},
    {"Comma", {scan::comma}},
    {"Period", {scan::period}},
    {"Slash", {scan::slash}},
    {"ShiftRight", {scan::right_shift}},
    {"NumpadMultiply", {scan::kp_star}},
    {"AltLeft", {scan::alt}},
    {"Space", {scan::space}},
    {"CapsLock", {scan::caps_lock}},
    {"F1", {scan::function_key(1)}},
    {"F2", {scan::function_key(2)}},
    {"F3", {scan::function_key(3)}},
    {"F4", {scan::function_key(4)}},
    {"F5", {scan::function_key(5)}},
    {"F6", {scan::function_key(6)}},
    {"F7", {scan::function_key(7)}},
    {"F8", {scan::function_key(8)}},
    {"F9", {scan::function_key(9)}},
    {"F10", {scan::function_key(10)}},
    {"F11", {scan::function_key(11)}},
    {"F12", {scan::function_key(12)}},
    {"NumLock", {scan::num_lock}},
    {"ScrollLock", {scan::scroll_lock}},
    {"Numpad7", {scan::keypad_digits[7]}},
    {"Numpad8", {scan::keypad_digits[8]}},
    {"Numpad9", {scan::keypad_digits[9]}},
    {"NumpadSubtract", {scan::kp_minus}},
    {"Numpad4", {scan::keypad_digits[4]}},
    {"Numpad5", {scan::keypad_digits[5]}},
    {"Numpad6", {scan::keypad_digits[6]}},
    {"NumpadAdd", {scan::kp_plus}},
    {"Numpad1", {scan::keypad_digits[1]}},
    {"Numpad2", {scan::keypad_digits[2]}},
    {"Numpad3", {scan::keypad_digits[3]}},
    {"Numpad0", {scan::keypad_digits[0]}},
    {"NumpadDecimal", {scan::del}},
    {"IntlBackslash", {scan::non_us_backslash}},
    {"NumpadEnter", {scan::enter, true}},
    {"ControlRight", {scan::ctrl, true}},
    {"NumpadDivide", {scan::slash, true}},
    {"AltRight", {scan::alt, true}},
    {"Home", {scan::home, true}},
    {"ArrowUp", {scan::up, true}},
    {"PageUp", {scan::page_up, true}},
    {"ArrowLeft", {scan::left, true}},
    {"ArrowRight", {scan::right, true}},
    {"End", {scan::end, true}},
    {"ArrowDown", {scan::down, true}},
    {"PageDown", {scan::page_down, true}},
    {"Insert", {scan::insert, true}},
    {"Delete", {scan::del, true}},
    {"Pause", {scan::num_lock, true}},  // Num Lock's code behind the prefix
};

PcKey pc_key_for(std::string_view code) {
  // Letters are computed instead of listed: "KeyQ" gives 'Q' - 'A' + 'a' = 'q'. The length test
  // comes first, so code[3] exists when it is read.
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z')
    return {scan::letter(static_cast<char>(code[3] - 'A' + 'a'))};
  for (const CodeKey& c : code_keys)
    if (c.code == code) return c.key;
  // A code not in the table gives a default PcKey, which map_key still passes to key_meaning.
  return {};
}

// The browser's own: reload, developer tools, and the Ctrl combinations that
// open, close, or move between tabs and windows or the address bar.
bool browser_keeps(std::string_view code, const KeyModifiers& m) {
  if (code == "F5" || code == "F12") return true;
  // From here on only Ctrl combinations count: Tab alone goes to the program, Ctrl+Tab to the
  // browser.
  if (!m.ctrl) return false;
  for (std::string_view c :
       {"KeyR", "KeyL", "KeyT", "KeyW", "KeyN", "KeyQ", "Tab", "PageUp", "PageDown"})
    if (code == c) return true;
  return m.shift && (code == "KeyI" || code == "KeyJ");
}

// The one CP437 character of a KeyboardEvent.key value, if it is one character.
std::optional<std::uint8_t> single_character(std::string_view key) {
  std::size_t i = 0;
  if (key.empty()) return std::nullopt;
  auto cp = pc::cp437::decode_utf8(key, i);
  // Named keys fail here: "Enter" decodes to 'E' with i at 1, short of its size of 5. A two-byte
  // "é" leaves i at 2, the whole value, and passes.
  if (!cp || i != key.size() || *cp < 0x20) return std::nullopt;
  return pc::cp437::from_unicode(*cp);
}

}  // namespace

std::vector<Keystroke> map_key(std::string_view code, std::string_view key, KeyModifiers m) {
  std::vector<Keystroke> out;
  const PcKey pc_key = pc_key_for(code);
  // Ctrl+Break and full screen come before the browser's own keys.
  const KeyMeaning meaning = key_meaning(pc_key, m);
  // Strokes of a kind other than key return before browser_keeps can drop them.
  if (meaning.stroke && meaning.stroke->kind != Keystroke::Kind::key) {
    out.push_back(*meaning.stroke);
    return out;
  }
  if (browser_keeps(code, m)) return out;
  if (meaning.stroke) {
    out.push_back(*meaning.stroke);
  } else if (meaning.types_character) {
    // The scan code follows the physical key and the character follows the layout: on a German
    // keyboard, "KeyY" with key "z" gives the scan code of Y with 'z'. A character outside CP437
    // adds nothing.
    if (auto ch = single_character(key)) out.push_back({Keystroke::Kind::key, pc_key.scan, *ch});
  }
  return out;
}

std::vector<Keystroke> map_text(std::string_view utf8) {
  std::vector<Keystroke> out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    auto cp = pc::cp437::decode_utf8(utf8, i);
    // Text that cannot be decoded ends the loop; the keystrokes gathered before it are still
    // returned.
    if (!cp) break;
    // Control characters, line breaks and tabs among them, make no keystroke. Skipping is enough
    // to go on, as decode_utf8 has already moved i past the character.
    if (*cp < 0x20) continue;
    auto ch = pc::cp437::from_unicode(*cp);
    if (!ch) continue;
    out.push_back({Keystroke::Kind::key, pc::scan_code_for_char(*ch), *ch, false});
  }
  return out;
}

}  // namespace hosts::web
