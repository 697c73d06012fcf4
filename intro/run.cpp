// The run sequence of the advert player and its keyboard hook.
//
// Hardware used: the video BIOS mode sets (0x13 for the show, 3 for the
// end), the BIOS keyboard service (a keystroke waiting? read it), DOS print
// string for the closing text, and the keyboard interrupt.  The hook sits in
// front of the BIOS keyboard handler: it sees every scan-code byte from the
// keyboard controller and hands only the make codes of Esc (0x01), keypad
// minus (0x4A) and keypad plus (0x4E) on; every other byte is acknowledged
// and dropped, so the BIOS never sees it and keeps the shift state it had.
#include <algorithm>
#include <string>

#include "intro/player.h"
#include "pc/machine.h"
#include "pc/scancodes.h"

namespace intro {

bool key_hook_passes(std::uint8_t scan_byte) {
  return scan_byte == pc::scan::esc || scan_byte == pc::scan::kp_minus ||
         scan_byte == pc::scan::kp_plus;
}

void Player::hook_keyboard() {
  m_.keyboard().set_filter(key_hook_passes);
}

void Player::unhook_keyboard() {
  m_.keyboard().clear_filter();
}

void Player::run_start_effect() {
  if (b_.byte(data_at::start_effect) == effect::fade) start_fade();
}

void Player::run() {
  run_start_effect();
  m_.bios_set_mode(0x13);
  hook_keyboard();
  for (int i = 0; i < palette_bytes; ++i) {
    b_.set_byte(data_at::work_palette + i, b_.palette(i));
  }
  run_entry_effect();
  b_.set_byte(data_at::scrolled_since_glyph, static_cast<std::uint8_t>(band().glyph_width));
  for (;;) {
    scroller_frame();
    cycle_palettes();
    if (m_.bios_key_available()) break;
  }
  m_.bios_read_key();
  unhook_keyboard();
  run_exit_effect();
  end_in_text_mode();
}

void Player::end_in_text_mode() {
  m_.bios_set_mode(0x03);
  // A size above the screen's 4000 bytes shows the whole screen.
  int size = std::min<int>(b_.word(data_at::end_screen_size), end_screen_bytes);
  pc::Segment& text = m_.vga().b800();
  for (int i = 0; i < size; ++i) {
    text[static_cast<std::uint16_t>(i)] =
        b_.byte(static_cast<std::uint16_t>(data_at::end_screen + i));
  }
  // Print-string runs to the first "$"; a field without one ends at its
  // 50th byte.
  std::string closing;
  for (int i = 0; i < closing_text_bytes; ++i) {
    closing.push_back(
        static_cast<char>(b_.byte(static_cast<std::uint16_t>(data_at::closing_text + i))));
  }
  closing.push_back('$');
  m_.console().dos_print_dollar(closing);
}

void play(pc::Machine& machine, Block& block) {
  Player player(machine, block);
  player.run();
}

}  // namespace intro
