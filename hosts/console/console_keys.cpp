#include "hosts/console/console_keys.h"

#include <array>

#include "pc/cp437.h"
#include "pc/scancodes.h"

namespace hosts::console {

namespace {

namespace scan = pc::scan;

// The virtual-key codes the table names.
namespace vk {
constexpr std::uint16_t back = 0x08, tab = 0x09, clear = 0x0C, enter = 0x0D;
constexpr std::uint16_t shift = 0x10, control = 0x11, menu = 0x12, pause = 0x13, capital = 0x14;
constexpr std::uint16_t escape = 0x1B, space = 0x20, prior = 0x21, next = 0x22, end = 0x23;
constexpr std::uint16_t home = 0x24, left = 0x25, up = 0x26, right = 0x27, down = 0x28;
constexpr std::uint16_t insert = 0x2D, del = 0x2E, digit0 = 0x30, letter_a = 0x41;
constexpr std::uint16_t numpad0 = 0x60, multiply = 0x6A, add = 0x6B, subtract = 0x6D;
constexpr std::uint16_t decimal = 0x6E, divide = 0x6F, f1 = 0x70;
constexpr std::uint16_t numlock = 0x90, scroll = 0x91;
constexpr std::uint16_t lshift = 0xA0, rshift = 0xA1, lcontrol = 0xA2, rcontrol = 0xA3;
constexpr std::uint16_t lmenu = 0xA4, rmenu = 0xA5;
constexpr std::uint16_t oem_1 = 0xBA, oem_plus = 0xBB, oem_comma = 0xBC, oem_minus = 0xBD;
constexpr std::uint16_t oem_period = 0xBE, oem_2 = 0xBF, oem_3 = 0xC0, oem_4 = 0xDB;
constexpr std::uint16_t oem_5 = 0xDC, oem_6 = 0xDD, oem_7 = 0xDE, oem_102 = 0xE2;
}  // namespace vk

struct Entry {
  std::uint8_t scan = 0;
  // 0: the key is grey only with the console's enhanced flag (the keypad
  // shares its codes); 1: always grey; 2: never.
  std::uint8_t grey = 0;
};

constexpr std::uint8_t with_flag = 0, always = 1, never = 2;

const std::array<Entry, 256>& table() {
  static const std::array<Entry, 256> t = [] {
    std::array<Entry, 256> e{};
    auto set = [&e](std::uint16_t code, std::uint8_t s, std::uint8_t grey = never) {
      e[code] = {s, grey};
    };
    for (int i = 0; i < 26; ++i)
      set(static_cast<std::uint16_t>(vk::letter_a + i), scan::letters[i]);
    for (int i = 0; i < 10; ++i) set(static_cast<std::uint16_t>(vk::digit0 + i), scan::digit(i));
    for (int i = 0; i < 10; ++i)
      set(static_cast<std::uint16_t>(vk::numpad0 + i), scan::keypad_digits[i]);
    for (int i = 0; i < 12; ++i)
      set(static_cast<std::uint16_t>(vk::f1 + i), scan::function_key(i + 1));
    set(vk::back, scan::backspace);
    set(vk::tab, scan::tab);
    set(vk::clear, scan::kp_5);
    set(vk::enter, scan::enter, with_flag);
    set(vk::shift, scan::left_shift);
    set(vk::lshift, scan::left_shift);
    set(vk::rshift, scan::right_shift);
    set(vk::control, scan::ctrl, with_flag);
    set(vk::lcontrol, scan::ctrl);
    set(vk::rcontrol, scan::ctrl, always);
    set(vk::menu, scan::alt, with_flag);
    set(vk::lmenu, scan::alt);
    set(vk::rmenu, scan::alt, always);
    set(vk::pause, scan::num_lock, always);  // Pause: Num Lock's code behind the prefix
    set(vk::capital, scan::caps_lock);
    set(vk::escape, scan::esc);
    set(vk::space, scan::space);
    // The grey keys share their codes with the keypad's when NumLock is off.
    set(vk::prior, scan::page_up, with_flag);
    set(vk::next, scan::page_down, with_flag);
    set(vk::end, scan::end, with_flag);
    set(vk::home, scan::home, with_flag);
    set(vk::left, scan::left, with_flag);
    set(vk::up, scan::up, with_flag);
    set(vk::right, scan::right, with_flag);
    set(vk::down, scan::down, with_flag);
    set(vk::insert, scan::insert, with_flag);
    set(vk::del, scan::del, with_flag);
    set(vk::multiply, scan::kp_star);
    set(vk::add, scan::kp_plus);
    set(vk::subtract, scan::kp_minus);
    set(vk::decimal, scan::del);
    set(vk::divide, scan::slash, always);
    set(vk::numlock, scan::num_lock);
    set(vk::scroll, scan::scroll_lock);
    set(vk::oem_1, scan::semicolon);
    set(vk::oem_plus, scan::equals);
    set(vk::oem_comma, scan::comma);
    set(vk::oem_minus, scan::minus);
    set(vk::oem_period, scan::period);
    set(vk::oem_2, scan::slash);
    set(vk::oem_3, scan::grave);
    set(vk::oem_4, scan::left_bracket);
    set(vk::oem_5, scan::backslash);
    set(vk::oem_6, scan::right_bracket);
    set(vk::oem_7, scan::apostrophe);
    set(vk::oem_102, scan::non_us_backslash);
    return e;
  }();
  return t;
}

void type_character(char16_t ch, std::uint8_t scan_code, int repeat, std::vector<Keystroke>& out) {
  if (ch == 0) return;
  const std::optional<std::uint8_t> byte = pc::cp437::from_unicode(ch);
  if (!byte) return;  // not in CP437 (or half of a pair): nothing the PC could type
  for (int i = 0; i < repeat; ++i) out.push_back({Keystroke::Kind::key, scan_code, *byte, false});
}

}  // namespace

PcKey pc_key_for_virtual_key(std::uint16_t virtual_key, bool enhanced) {
  if (virtual_key > 0xFF) return {};
  const Entry e = table()[virtual_key];
  if (e.scan == 0) return {};
  return {e.scan, e.grey == always || (e.grey == with_flag && enhanced)};
}

void keystrokes_of(const platform::ConsoleKeyEvent& event, std::vector<Keystroke>& out) {
  if (!event.down) {
    if (event.virtual_key == vk::menu || event.virtual_key == vk::lmenu)
      type_character(event.ch, 0, 1, out);
    return;
  }
  const PcKey key = pc_key_for_virtual_key(event.virtual_key, event.enhanced);
  // AltGr comes as right Alt with left Ctrl: it types the layout's
  // characters, it is no Ctrl.
  KeyModifiers mods;
  mods.ctrl = event.right_ctrl || (event.left_ctrl && !event.right_alt);
  mods.alt = event.left_alt;
  mods.shift = event.shift;
  mods.num_lock = event.num_lock;
  const KeyMeaning meaning = key_meaning(key, mods);
  const int repeat = event.repeat ? event.repeat : 1;
  if (meaning.stroke) {
    if (meaning.stroke->kind != Keystroke::Kind::key) return;
    for (int i = 0; i < repeat; ++i) out.push_back(*meaning.stroke);
    return;
  }
  // A key of the layout, or one the table does not know (a character the
  // console made up without a key): the character it types.
  if (meaning.types_character || key.scan == 0) type_character(event.ch, key.scan, repeat, out);
}

}  // namespace hosts::console
