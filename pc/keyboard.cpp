// The keyboard controller and the BIOS keyboard handler (interrupt 9).
//
// What the hardware does: each key press sends its set-1 make code to port
// 0x60, each release the make code with bit 7 set; keys of the extended
// block (arrows, Home, End, Del, ...) send 0xE0 first.  The BIOS handler
// keeps the shift, control and alternate state, turns make codes into
// keystrokes (character, scan code) by the US layout and puts them in its
// 15-entry queue; when the queue is full the keystroke is lost (the PC
// beeps).  Ctrl+Break (0xE0 0x46) sets the break flag instead of queueing.
// A program that hooks interrupt 9 sees every byte before the BIOS does and
// may keep it from the BIOS altogether.
#include "pc/keyboard.h"

#include <array>

#include "pc/scancodes.h"

namespace pc {
namespace {

constexpr std::uint8_t prefix_extended = scan::extended_prefix;
constexpr std::uint8_t release_bit = scan::release_bit;
// US layout, set-1 make codes 0x00..0x39: character unshifted and shifted
// (0: no character, the key gives (0, scan)).
struct Chars {
  char plain, shifted;
};
constexpr std::array<Chars, 0x3A> us_layout = {{
    {0, 0},     {27, 27},    {'1', '!'}, {'2', '@'}, {'3', '#'}, {'4', '$'},  {'5', '%'},
    {'6', '^'}, {'7', '&'},  {'8', '*'}, {'9', '('}, {'0', ')'}, {'-', '_'},  {'=', '+'},
    {8, 8},     {9, 0},      {'q', 'Q'}, {'w', 'W'}, {'e', 'E'}, {'r', 'R'},  {'t', 'T'},
    {'y', 'Y'}, {'u', 'U'},  {'i', 'I'}, {'o', 'O'}, {'p', 'P'}, {'[', '{'},  {']', '}'},
    {13, 13},   {0, 0},      {'a', 'A'}, {'s', 'S'}, {'d', 'D'}, {'f', 'F'},  {'g', 'G'},
    {'h', 'H'}, {'j', 'J'},  {'k', 'K'}, {'l', 'L'}, {';', ':'}, {'\'', '"'}, {'`', '~'},
    {0, 0},     {'\\', '|'}, {'z', 'Z'}, {'x', 'X'}, {'c', 'C'}, {'v', 'V'},  {'b', 'B'},
    {'n', 'N'}, {'m', 'M'},  {',', '<'}, {'.', '>'}, {'/', '?'}, {0, 0},      {'*', '*'},
    {0, 0},     {' ', ' '},
}};

bool is_letter_key(std::uint8_t scan) {
  char c = us_layout[scan].plain;
  return c >= 'a' && c <= 'z';
}

}  // namespace

void Keyboard::type(std::uint8_t scan, std::uint8_t ascii, bool extended) {
  auto send = [&](std::uint8_t byte) {
    if (filter_ && !filter_(byte)) return;
    bios_byte(byte, ascii);
  };
  if (extended) send(prefix_extended);
  send(scan);
  if (extended) send(prefix_extended);
  send(scan::released(scan));
}

void Keyboard::scan_byte(std::uint8_t byte) {
  if (filter_ && !filter_(byte)) return;
  bios_byte(byte, std::nullopt);
}

void Keyboard::ctrl_break() {
  for (std::uint8_t byte :
       {prefix_extended, scan::ctrl_break, prefix_extended, scan::released(scan::ctrl_break)}) {
    scan_byte(byte);
  }
}

void Keyboard::bios_byte(std::uint8_t byte, std::optional<std::uint8_t> ascii) {
  if (byte == prefix_extended) {
    extended_prefix_ = true;
    return;
  }
  bool extended = extended_prefix_;
  extended_prefix_ = false;
  bool release = (byte & release_bit) != 0;
  std::uint8_t make = byte & 0x7F;

  // Shift state (either shift key; the right Ctrl and Alt come behind 0xE0).
  if (make == scan::left_shift || make == scan::right_shift) {
    if (!extended) shift_ = !release;  // 0xE0 0x2A is a fake shift of the extended block
    return;
  }
  if (make == scan::ctrl) {
    ctrl_ = !release;
    return;
  }
  if (make == scan::alt) {
    alt_ = !release;
    return;
  }
  if (release) return;
  if (extended && make == scan::ctrl_break) {
    // The BIOS empties its queue, puts a null keystroke in it (so that a
    // program waiting for a key wakes) and sets the break flag.
    break_flag_ = true;
    queue_.clear();
    queue_.push_back(Keystroke{0, 0});
    return;
  }

  Keystroke k;
  k.scan = make;
  if (ascii) {
    // A key typed whole: its character is known.
    k.ascii = extended ? 0 : *ascii;
  } else if (extended) {
    k.ascii = 0;  // arrows, Home, End, Del, ... of the extended block
  } else if (make < us_layout.size()) {
    const Chars& c = us_layout[make];
    if (alt_) {
      k.ascii = 0;  // Alt+key: (0, scan)
    } else if (ctrl_) {
      if (is_letter_key(make)) {
        k.ascii = static_cast<std::uint8_t>(c.plain - 'a' + 1);
      } else if (c.plain == 13 || c.plain == 8 || c.plain == 27) {
        k.ascii = static_cast<std::uint8_t>(c.plain == 13 ? 10 : c.plain == 8 ? 127 : 27);
      } else {
        return;  // no Ctrl form in the BIOS tables
      }
    } else {
      k.ascii = static_cast<std::uint8_t>(shift_ ? c.shifted : c.plain);
    }
  } else if (make == scan::kp_minus) {
    k.ascii = '-';  // keypad minus
  } else if (make == scan::kp_plus) {
    k.ascii = '+';  // keypad plus
  } else {
    k.ascii = 0;  // function keys, keypad with Num Lock off
  }
  if (queue_.size() >= queue_capacity) return;  // buffer full: lost
  queue_.push_back(k);
}

std::optional<Keystroke> Keyboard::peek() const {
  if (queue_.empty()) return std::nullopt;
  return queue_.front();
}

std::optional<Keystroke> Keyboard::take() {
  if (queue_.empty()) return std::nullopt;
  Keystroke k = queue_.front();
  queue_.pop_front();
  return k;
}

}  // namespace pc

namespace pc {

std::uint8_t scan_code_for_char(std::uint8_t ascii) {
  if (ascii == 0) return 0;
  for (std::size_t scan = 1; scan < us_layout.size(); ++scan) {
    const Chars& c = us_layout[scan];
    if (static_cast<std::uint8_t>(c.plain) == ascii ||
        static_cast<std::uint8_t>(c.shifted) == ascii) {
      return static_cast<std::uint8_t>(scan);
    }
  }
  // The other control codes 1..26 are Ctrl with a letter key.
  if (ascii <= 26) return scan_code_for_char(static_cast<std::uint8_t>('a' + ascii - 1));
  return 0;
}

}  // namespace pc
