/*
 * Turns browser keyboard events and plain text into the keystrokes of a PC keyboard. map_key works
 * from the physical key's code, looks up its scan code in a table, and then picks the character by
 * a chain of cases, falling back on the browser's own character for the key. map_text has only
 * characters to go on and works back from each to a scan code. An empty result means that there is
 * nothing to pass to the program.
 */
#include "hosts/web/key_map.h"

#include <array>
#include <optional>
#include <string>

#include "pc/cp437.h"
#include "pc/keyboard.h"

namespace hosts::web {
namespace {

// A scan value can stand in the table twice, told apart by `extended`: 0x48 is Numpad8 without it
// and ArrowUp with it.
struct CodeScan {
  std::string_view code;
  std::uint8_t scan;
  bool extended;
};

// KeyboardEvent.code names of the PC keyboard's keys, with their set-1 make codes.
constexpr CodeScan code_scans[] = {
    {"Escape", 0x01, false},
    {"Digit1", 0x02, false},
    {"Digit2", 0x03, false},
    {"Digit3", 0x04, false},
    {"Digit4", 0x05, false},
    {"Digit5", 0x06, false},
    {"Digit6", 0x07, false},
    {"Digit7", 0x08, false},
    {"Digit8", 0x09, false},
    {"Digit9", 0x0A, false},
    {"Digit0", 0x0B, false},
    {"Minus", 0x0C, false},
    {"Equal", 0x0D, false},
    {"Backspace", 0x0E, false},
    {"Tab", 0x0F, false},
    {"KeyQ", 0x10, false},
    {"KeyW", 0x11, false},
    {"KeyE", 0x12, false},
    {"KeyR", 0x13, false},
    {"KeyT", 0x14, false},
    {"KeyY", 0x15, false},
    {"KeyU", 0x16, false},
    {"KeyI", 0x17, false},
    {"KeyO", 0x18, false},
    {"KeyP", 0x19, false},
    {"BracketLeft", 0x1A, false},
    {"BracketRight", 0x1B, false},
    {"Enter", 0x1C, false},
    {"ControlLeft", 0x1D, false},
    {"KeyA", 0x1E, false},
    {"KeyS", 0x1F, false},
    {"KeyD", 0x20, false},
    {"KeyF", 0x21, false},
    {"KeyG", 0x22, false},
    {"KeyH", 0x23, false},
    {"KeyJ", 0x24, false},
    {"KeyK", 0x25, false},
    {"KeyL", 0x26, false},
    {"Semicolon", 0x27, false},
    {"Quote", 0x28, false},
    {"Backquote", 0x29, false},
    {"ShiftLeft", 0x2A, false},
    {"Backslash", 0x2B, false},
    {"KeyZ", 0x2C, false},
    {"KeyX", 0x2D, false},
    {"KeyC", 0x2E, false},
    {"KeyV", 0x2F, false},
    {"KeyB", 0x30, false},
    {"KeyN", 0x31, false},
    {"KeyM", 0x32, false},
    {"Comma", 0x33, false},
    {"Period", 0x34, false},
    {"Slash", 0x35, false},
    {"ShiftRight", 0x36, false},
    {"NumpadMultiply", 0x37, false},
    {"AltLeft", 0x38, false},
    {"Space", 0x39, false},
    {"CapsLock", 0x3A, false},
    {"F1", 0x3B, false},
    {"F2", 0x3C, false},
    {"F3", 0x3D, false},
    {"F4", 0x3E, false},
    {"F5", 0x3F, false},
    {"F6", 0x40, false},
    {"F7", 0x41, false},
    {"F8", 0x42, false},
    {"F9", 0x43, false},
    {"F10", 0x44, false},
    {"NumLock", 0x45, false},
    {"ScrollLock", 0x46, false},
    {"Numpad7", 0x47, false},
    {"Numpad8", 0x48, false},
    {"Numpad9", 0x49, false},
    {"NumpadSubtract", 0x4A, false},
    {"Numpad4", 0x4B, false},
    {"Numpad5", 0x4C, false},
    {"Numpad6", 0x4D, false},
    {"NumpadAdd", 0x4E, false},
    {"Numpad1", 0x4F, false},
    {"Numpad2", 0x50, false},
    {"Numpad3", 0x51, false},
    {"Numpad0", 0x52, false},
    {"NumpadDecimal", 0x53, false},
    {"IntlBackslash", 0x56, false},
    {"F11", 0x57, false},
    {"F12", 0x58, false},
    {"NumpadEnter", 0x1C, true},
    {"ControlRight", 0x1D, true},
    {"NumpadDivide", 0x35, true},
    {"AltRight", 0x38, true},
    {"Home", 0x47, true},
    {"ArrowUp", 0x48, true},
    {"PageUp", 0x49, true},
    {"ArrowLeft", 0x4B, true},
    {"ArrowRight", 0x4D, true},
    {"End", 0x4F, true},
    {"ArrowDown", 0x50, true},
    {"PageDown", 0x51, true},
    {"Insert", 0x52, true},
    {"Delete", 0x53, true},
    {"Pause", 0x45, true},
};

std::optional<CodeScan> scan_for(std::string_view code) {
  for (const CodeScan& c : code_scans)
    if (c.code == code) return c;
  return std::nullopt;
}

// Keys that give no keystroke of their own. Right Ctrl and right Alt share 0x1D and 0x38 with the
// left ones, so the extended flag need not be looked at.
bool is_shift_key(std::uint8_t scan) {
  switch (scan) {
    case 0x1D:
    case 0x2A:
    case 0x36:
    case 0x38:
    case 0x3A:
    case 0x45:
    case 0x46:
      return true;
    default:
      return false;
  }
}

// The browser's own: reload, developer tools, and the Ctrl combinations that
// open, close, or move between tabs and windows or the address bar.
bool browser_keeps(std::string_view code, const Modifiers& m) {
  if (code == "F5" || code == "F12") return true;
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
  // A key value can also be a name: "Shift" decodes to S with i at 1, short of its length 5, and
  // is turned down.
  if (!cp || i != key.size() || *cp < 0x20) return std::nullopt;
  return pc::cp437::from_unicode(*cp);
}

}  // namespace

// The order of the cases matters: combinations with a special meaning are taken first, then what
// the browser keeps, and only then is the table asked.
std::vector<WebKey> map_key(std::string_view code, std::string_view key, Modifiers m) {
  std::vector<WebKey> out;
  auto emit = [&out](std::uint8_t scan, std::uint8_t ascii, bool ext = false) {
    out.push_back({WebKey::Kind::key, scan, ascii, ext});
  };
  // This must come before the shift key test, which would drop ScrollLock and Pause, and before
  // the Ctrl+letter case, which would make Ctrl+C an ordinary character 3.
  if (m.ctrl && (code == "Pause" || code == "ScrollLock" || code == "KeyC")) {
    out.push_back({WebKey::Kind::ctrl_break});
    return out;
  }
  // F11 has a scan code in the table, but returning here keeps it from the program.
  if (code == "F11" || (m.alt && (code == "Enter" || code == "NumpadEnter"))) {
    out.push_back({WebKey::Kind::toggle_fullscreen});
    return out;
  }
  if (browser_keeps(code, m)) return out;
  const auto pc = scan_for(code);
  if (!pc || is_shift_key(pc->scan) || code == "Pause") return out;
  if (code == "Escape") {
    emit(pc->scan, 27);
  } else if (code == "Enter" || code == "NumpadEnter") {
    // Both Enter keys give the same keystroke, without the extended flag for the keypad's.
    emit(0x1C, 13);
  } else if (code == "Backspace") {
    emit(pc->scan, 8);
  } else if (code == "Tab") {
    // Shift+Tab has no character; the program tells it by scan code 0x0F with ASCII 0.
    emit(pc->scan, m.shift ? 0 : 9);
  } else if (code == "NumpadSubtract") {
    // The keypad's signs are fixed here, ahead of the Alt and NumLock cases, so neither changes
    // them.
    emit(pc->scan, '-');
  } else if (code == "NumpadAdd") {
    emit(pc->scan, '+');
  } else if (code == "NumpadMultiply") {
    emit(pc->scan, '*');
  } else if (code == "NumpadDivide") {
    emit(pc->scan, '/', true);
  } else if (pc->extended || code.starts_with("F")) {
    // Letter codes start with "Key", so "F" matches function keys only, not the letter F.
    emit(pc->scan, 0, pc->extended);  // grey keys and function keys
  } else if (code.starts_with("Numpad") && !m.num_lock) {
    emit(pc->scan, 0);  // the keypad's cursor keys with NumLock off
  } else if (m.alt) {
    // Alt comes before Ctrl and before the layout's character: Alt+D gives scan 0x20 with ASCII 0,
    // whatever character the browser reports.
    emit(pc->scan, 0);
  } else if (m.ctrl && code.starts_with("Key")) {
    // The fourth letter of the code names the key: "KeyA" gives 1 and "KeyZ" gives 26, by physical
    // position and not by layout.
    emit(pc->scan, static_cast<std::uint8_t>(code[3] - 'A' + 1));
  } else if (auto ch = single_character(key)) {
    // A key whose value is a name or has no CP437 character adds nothing, and the result stays
    // empty.
    emit(pc->scan, *ch);  // the layout's character on this key
  }
  return out;
}

std::vector<WebKey> map_text(std::string_view utf8) {
  std::vector<WebKey> out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    auto cp = pc::cp437::decode_utf8(utf8, i);
    // Malformed UTF-8 ends the loop, but the keys gathered before it are still returned.
    if (!cp) break;
    // Decoding has already moved i past the character, so skipping one cannot stall the loop. Line
    // breaks and tabs fall below 0x20 and are dropped, not turned into Enter or Tab.
    if (*cp < 0x20) continue;
    auto ch = pc::cp437::from_unicode(*cp);
    if (!ch) continue;
    out.push_back({WebKey::Kind::key, pc::scan_code_for_char(*ch), *ch, false});
  }
  return out;
}

}  // namespace hosts::web
