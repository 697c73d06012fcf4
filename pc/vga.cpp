// The VGA adapter: memory windows, DAC, CRT controller, input status and the
// video BIOS mode sets.
//
// What the hardware does, as modelled here:
// - DAC (0x3C7, 0x3C8, 0x3C9).  Writing an entry index to 0x3C8 starts a
//   write there, writing one to 0x3C7 starts a read there.  Every access of
//   0x3C9 moves through red, green, blue and then on to the next entry, from
//   255 back to 0.  The DAC keeps 6 bits per component; the top two bits of a
//   written value are dropped.  The read and the write position are kept
//   apart (a read does not disturb a write in progress and back).  Reading
//   0x3C8 gives the write index.
// - CRT controller (index 0x3D4, data 0x3D5), registers 0x00..0x18, all
//   readable back; an index above 0x18 reads 0xFF and ignores writes.  While
//   bit 7 of register 0x11 is set, registers 0x00..0x07 are write-protected,
//   except bit 4 of register 0x07 (line compare bit 8), as on the real chip.
// - Input status register 1 (0x3DA): bit 3 is set during vertical retrace,
//   bit 0 with it (display blanked).
// - The attribute controller keeps its power-on text mapping of colours 0..15
//   to DAC entries; no program reprograms it.
// - Mode set (video BIOS function 00h), modes 3 and 13h:
//   * mode 3 fills the text page with blank cells (space, attribute 7) as the
//     BIOS does and zeroes the graphics window; mode 13h zeroes both;
//   * all 256 DAC entries are written: mode 13h with its 256-colour default,
//     mode 3 with the 64 EGA-compatible colours in entries 0..63 and black in
//     64..255;
//   * the CRT controller gets the standard register values of the mode
//     (start address 0, line compare 0x3FF: no split; in mode 3 the cursor
//     shape 13..14); the cursor goes to the top left.
#include "pc/vga.h"

#include <algorithm>

namespace pc {

namespace {

// Standard CRT controller values, registers 0x00..0x18.
constexpr std::array<std::uint8_t, 0x19> crtc_mode3 = {
    0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
    0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF};
constexpr std::array<std::uint8_t, 0x19> crtc_mode13 = {
    0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0x41, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF};

constexpr std::array<std::uint8_t, 16> ac_default = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

}  // namespace

Vga::Vga() : ac_palette_(ac_default) {
  set_mode(0x03);
}

void Vga::set_mode(std::uint8_t mode) {
  mode_ = mode == 0x13 ? VideoMode::graphics320x200 : VideoMode::text80x25;
  a000_.fill(0);
  if (mode_ == VideoMode::text80x25) {
    for (std::uint32_t i = 0; i < Segment::size; i += 2)
      b800_.set_word(static_cast<std::uint16_t>(i), 0x0720);
    dac_ = default_text_palette();
    crtc_ = crtc_mode3;
  } else {
    b800_.fill(0);
    dac_ = default_graphics_palette();
    crtc_ = crtc_mode13;
  }
  ac_palette_ = ac_default;
  dac_write_index_ = dac_write_component_ = 0;
  dac_read_index_ = dac_read_component_ = 0;
  set_cursor(0, 0);
}

void Vga::set_dac_block(int first, int count, const std::uint8_t* rgb) {
  for (int i = 0; i < count * 3; ++i) {
    const int entry = (first + i / 3) & 0xFF;
    dac_[static_cast<std::size_t>(entry * 3 + i % 3)] = rgb[i] & 0x3F;
  }
}

void Vga::read_dac_block(int first, int count, std::uint8_t* rgb) const {
  for (int i = 0; i < count * 3; ++i) {
    const int entry = (first + i / 3) & 0xFF;
    rgb[i] = dac_[static_cast<std::size_t>(entry * 3 + i % 3)];
  }
}

void Vga::out8(std::uint16_t port, std::uint8_t value) {
  switch (port) {
    case port::dac_read_index:
      dac_read_index_ = value;
      dac_read_component_ = 0;
      break;
    case port::dac_write_index:
      dac_write_index_ = value;
      dac_write_component_ = 0;
      break;
    case port::dac_data:
      dac_[static_cast<std::size_t>(dac_write_index_ * 3 + dac_write_component_)] = value & 0x3F;
      if (++dac_write_component_ == 3) {
        dac_write_component_ = 0;
        dac_write_index_ = (dac_write_index_ + 1) & 0xFF;
      }
      break;
    case port::crtc_index:
      crtc_index_ = value;
      break;
    case port::crtc_data: {
      if (crtc_index_ >= crtc_.size()) break;
      const bool protect = (crtc_[0x11] & 0x80) != 0;
      if (protect && crtc_index_ == 0x07) {
        crtc_[0x07] = static_cast<std::uint8_t>((crtc_[0x07] & ~0x10) | (value & 0x10));
      } else if (!(protect && crtc_index_ < 0x07)) {
        crtc_[crtc_index_] = value;
      }
      break;
    }
    default:
      break;
  }
}

std::uint8_t Vga::in8(std::uint16_t port) {
  switch (port) {
    case port::dac_write_index:
      return static_cast<std::uint8_t>(dac_write_index_);
    case port::dac_data: {
      const std::uint8_t v =
          dac_[static_cast<std::size_t>(dac_read_index_ * 3 + dac_read_component_)];
      if (++dac_read_component_ == 3) {
        dac_read_component_ = 0;
        dac_read_index_ = (dac_read_index_ + 1) & 0xFF;
      }
      return v;
    }
    case port::crtc_index:
      return crtc_index_;
    case port::crtc_data:
      return crtc_index_ < crtc_.size() ? crtc_[crtc_index_] : 0xFF;
    case port::input_status:
      return retrace_ ? 0x09 : 0x00;
    default:
      return 0xFF;
  }
}

std::uint16_t Vga::start_address() const {
  return static_cast<std::uint16_t>(crtc_[0x0C] << 8 | crtc_[0x0D]);
}

std::uint16_t Vga::line_compare() const {
  return static_cast<std::uint16_t>(crtc_[0x18] | (crtc_[0x07] & 0x10) << 4 |
                                    (crtc_[0x09] & 0x40) << 3);
}

int Vga::cursor_column() const {
  return (crtc_[0x0E] << 8 | crtc_[0x0F]) % text_columns;
}

int Vga::cursor_row() const {
  return (crtc_[0x0E] << 8 | crtc_[0x0F]) / text_columns;
}

void Vga::set_cursor(int column, int row) {
  const auto location =
      static_cast<std::uint16_t>(std::max(0, row) * text_columns + std::max(0, column));
  crtc_[0x0E] = static_cast<std::uint8_t>(location >> 8);
  crtc_[0x0F] = static_cast<std::uint8_t>(location);
}

void Vga::set_cursor_type(std::uint8_t start, std::uint8_t end) {
  // The BIOS writes CH and CL to the cursor start and end registers as they
  // are: bits 0..4 the scan lines, bit 5 of the start turns the cursor off
  // (bits 5..6 of the end, the cursor skew, are kept but not shown).
  crtc_[0x0A] = start;
  crtc_[0x0B] = end;
}

bool Vga::cursor_visible() const {
  return (crtc_[0x0A] & 0x20) == 0 && cursor_start_line() <= cursor_end_line();
}

}  // namespace pc
