// The entry and exit transitions and the start fade.
//
// Hardware used:
// - The video BIOS's DAC block calls (set and read 256 registers); each
//   costs the port accesses it makes.
// - Video memory at A000 for the picture and the 20 x 20 dissolve blocks.
// - The CRT controller (index 0x3D4, data 0x3D5): the start address
//   (registers 0x0C high, 0x0D low) picks the memory shown at the top of the
//   screen; from the scan line after the line compare value on, memory from
//   offset 0 is shown.  Line compare has 10 bits: bits 0..7 in register
//   0x18, bit 8 in bit 4 of the overflow register 0x07, bit 9 in bit 6 of
//   the maximum scan line register 0x09.  Mode 13h scans each pixel row
//   twice: 400 scan lines, so split line 400 shows none of offset 0 and 0
//   shows it on every line but the first.  The slides point the start
//   address at 0x7FFF, memory that nothing draws, so the screen above the
//   split shows colour 0.
//
// Out-of-range content: a slide step of 0 counts as 1; a slide-in step that
// does not divide 400 ends with split line 0 in place of the first value
// below 0; block bytes naming rows 10..15 draw or clear nothing, their frame
// still passes.  The one slide-out step whose positions never pass 401 as
// signed words, 0x8000 (-32768, 0, -32768, ...), would slide for ever: it
// ends when its position comes back to 0.
#include <algorithm>

#include "intro/player.h"
#include "pc/machine.h"

namespace intro {

namespace {
constexpr int block_size = 20;
}

void Player::run_entry_effect() {
  switch (b_.byte(data_at::entry_effect)) {
    case effect::show:
      show_picture();
      break;
    case effect::fade_in:
      fade_picture_in();
      break;
    case effect::dissolve:
      dissolve_in();
      break;
    case effect::slide:
      slide_in();
      break;
    default:
      break;  // the picture is never drawn
  }
}

void Player::run_exit_effect() {
  switch (b_.byte(data_at::exit_effect)) {
    case effect::fade_out:
      fade_picture_out();
      break;
    case effect::dissolve:
      dissolve_out();
      break;
    case effect::slide:
      slide_out();
      break;
    default:
      break;
  }
}

void Player::load_picture_palette() {
  m_.bios_set_dac_block(0, 256, b_.picture.data() + picture_at::picture_palette);
}

void Player::copy_picture_synced() {
  m_.wait_retrace();
  m_.vga().a000().write(0, b_.picture.data() + picture_at::picture, picture_bytes);
}

void Player::show_picture() {
  load_picture_palette();
  m_.vga().a000().write(0, b_.picture.data() + picture_at::picture, picture_bytes);
}

void Player::fade_picture_in() {
  std::uint8_t* current = b_.data.data() + data_at::fade_current;
  std::uint8_t* target = b_.data.data() + data_at::fade_target;
  std::fill(current, current + palette_bytes, 0);
  std::copy_n(b_.picture.data() + picture_at::picture_palette, palette_bytes, target);
  m_.bios_set_dac_block(0, 256, current);
  m_.vga().a000().write(0, b_.picture.data() + picture_at::picture, picture_bytes);
  do {
    for (int i = 0; i < palette_bytes; ++i) {
      if (current[i] != target[i]) ++current[i];
    }
    m_.bios_set_dac_block(0, 256, current);
    b_.set_byte(data_at::fade_in_steps,
                static_cast<std::uint8_t>(b_.byte(data_at::fade_in_steps) - 1));
  } while (b_.byte(data_at::fade_in_steps) != 0);
}

// Lowers every non-zero byte of fade_current by one per step and loads it,
// until the step counter at `steps_field` counts down to 0.
void Player::fade_down(std::uint16_t steps_field) {
  std::uint8_t* current = b_.data.data() + data_at::fade_current;
  do {
    for (int i = 0; i < palette_bytes; ++i) {
      if (current[i] != 0) --current[i];
    }
    m_.bios_set_dac_block(0, 256, current);
    b_.set_byte(steps_field, static_cast<std::uint8_t>(b_.byte(steps_field) - 1));
  } while (b_.byte(steps_field) != 0);
}

void Player::fade_picture_out() {
  m_.bios_read_dac_block(0, 256, b_.data.data() + data_at::fade_current);
  b_.set_byte(data_at::fade_out_steps, 64);
  fade_down(data_at::fade_out_steps);
}

void Player::start_fade() {
  m_.bios_read_dac_block(0, 256, b_.data.data() + data_at::fade_current);
  fade_down(data_at::fade_out_steps);
}

void Player::dissolve_blocks(std::uint16_t order_offset) {
  pc::Segment& screen = m_.vga().a000();
  b_.set_word(data_at::dissolve_index, 0);
  while (b_.word(data_at::dissolve_index) < order_bytes) {
    std::uint8_t block =
        b_.byte(static_cast<std::uint16_t>(order_offset + b_.word(data_at::dissolve_index)));
    int row = block >> 4, column = block & 0x0F;
    if (row < 10) {
      int top_left = row * 6400 + column * block_size;
      for (int y = 0; y < block_size; ++y) {
        for (int x = 0; x < block_size; ++x) {
          int o = top_left + y * 320 + x;
          screen[static_cast<std::uint16_t>(o)] =
              b_.byte(data_at::dissolve_clears) == 0
                  ? b_.picture[static_cast<std::uint16_t>(picture_at::picture + o)]
                  : 0;
        }
      }
    }
    m_.wait_retrace();
    b_.set_word(data_at::dissolve_index,
                static_cast<std::uint16_t>(b_.word(data_at::dissolve_index) + 1));
  }
}

void Player::dissolve_in() {
  load_picture_palette();
  b_.set_byte(data_at::dissolve_clears, 0);
  dissolve_blocks(data_at::dissolve_in_order);
}

void Player::dissolve_out() {
  b_.set_byte(data_at::dissolve_clears, 1);
  dissolve_blocks(data_at::dissolve_out_order);
}

void Player::set_split_line(std::uint16_t value) {
  m_.wait_retrace();
  m_.out8(0x3D4, 0x18);
  m_.out8(0x3D5, static_cast<std::uint8_t>(value));
  m_.out8(0x3D4, 0x07);
  std::uint8_t overflow = m_.in8(0x3D5);
  overflow = static_cast<std::uint8_t>((overflow & ~0x10) | ((value >> 8) & 1) << 4);
  m_.out8(0x3D5, overflow);
  m_.out8(0x3D4, 0x09);
  std::uint8_t max_scan = m_.in8(0x3D5);
  m_.out8(0x3D5, static_cast<std::uint8_t>(max_scan & ~0x40));
}

void Player::write_start_address_7fff() {
  m_.out16(0x3D4, 0x7F0C);
  m_.out16(0x3D4, 0xFF0D);
}

void Player::slide_in() {
  load_picture_palette();
  m_.wait_retrace();
  write_start_address_7fff();
  copy_picture_synced();
  int step = std::max<int>(1, b_.word(data_at::slide_in_step));
  int position = 400 + step;
  do {
    position = std::max(0, position - step);
    b_.set_word(data_at::slide_position, static_cast<std::uint16_t>(position));
    set_split_line(static_cast<std::uint16_t>(position));
  } while (position != 0);
}

void Player::slide_out() {
  m_.wait_retrace();
  write_start_address_7fff();
  // The position is a signed word: a step above 32767 takes it below 0 and
  // the slide goes on.
  std::uint16_t step = std::max<std::uint16_t>(1, b_.word(data_at::slide_out_step));
  std::int16_t position = 0;
  do {
    position = static_cast<std::int16_t>(position + step);
    b_.set_word(data_at::slide_position, static_cast<std::uint16_t>(position));
    set_split_line(static_cast<std::uint16_t>(position));
  } while (position <= 401 && position != 0);
}

}  // namespace intro
