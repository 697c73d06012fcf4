// The VGA adapter as the programs program it.
//
// Hardware modelled:
// - Video memory: the A000 window (mode 13h: 320 x 200, one byte a pixel,
//   row by row) and the B800 window (colour text: 80 x 25 cells of character
//   and attribute).  Each is a 64 KiB real-mode segment; offsets wrap.
// - The DAC: 256 entries of 6-bit red, green, blue.  Writing an index to
//   0x3C8 starts writing there, writing to 0x3C7 starts reading there; each
//   access of 0x3C9 moves through red, green, blue and on to the next entry
//   (wrapping from 255 to 0).  Values written are masked to 6 bits.
// - The CRT controller behind index port 0x3D4 and data port 0x3D5: start
//   address (0x0C high, 0x0D low), cursor start/end (0x0A/0x0B; bit 5 of
//   0x0A turns the cursor off, a start below the end hides it), cursor
//   location (0x0E/0x0F), line compare (0x18, bit 8 in bit 4 of 0x07, bit 9 in
//   bit 6 of 0x09), all readable back.
// - The attribute controller's palette registers, mapping text colours 0..15
//   to DAC entries (the default: 0..5 -> 0..5, 6 -> 0x14, 7 -> 7, 8..15 ->
//   0x38..0x3F), and its blink enable (bit 7 of an attribute blinks).
// - Input status register 1 (0x3DA), bit 3 set during vertical retrace; the
//   machine drives it from its clock.
// - The video BIOS mode sets 3 (80 x 25 colour text) and 0x13 (320 x 200 x 256):
//   clear video memory, load the mode's default DAC palette and CRTC values,
//   cursor to the top left.
#pragma once

#include <array>
#include <cstdint>

#include "pc/segment.h"
#include "pc/types.h"

namespace pc {

// The VGA's I/O ports.
namespace port {
inline constexpr std::uint16_t dac_read_index = 0x3C7;
inline constexpr std::uint16_t dac_write_index = 0x3C8;
inline constexpr std::uint16_t dac_data = 0x3C9;
inline constexpr std::uint16_t crtc_index = 0x3D4;
inline constexpr std::uint16_t crtc_data = 0x3D5;
inline constexpr std::uint16_t input_status = 0x3DA;
}  // namespace port

enum class VideoMode : std::uint8_t { text80x25 = 0x03, graphics320x200 = 0x13 };

class Vga {
 public:
  Vga();

  // --- memory ---
  Segment& a000() { return a000_; }
  const Segment& a000() const { return a000_; }
  Segment& b800() { return b800_; }
  const Segment& b800() const { return b800_; }

  // --- BIOS ---
  void set_mode(std::uint8_t mode);  // 3 or 0x13; other values are treated as 3
  VideoMode mode() const { return mode_; }

  // The DAC as the BIOS block calls see it (functions 1012h / 1017h).
  void set_dac_block(int first, int count, const std::uint8_t* rgb);
  void read_dac_block(int first, int count, std::uint8_t* rgb) const;

  // --- ports ---
  // Port writes and reads of the registers above.  Ports not modelled read 0xFF.
  void out8(std::uint16_t port, std::uint8_t value);
  std::uint8_t in8(std::uint16_t port);
  void set_retrace(bool active) { retrace_ = active; }

  // --- state for the renderer and the hosts ---
  const Palette& dac() const { return dac_; }
  std::uint8_t crtc(std::uint8_t index) const { return crtc_[index % crtc_.size()]; }
  void set_crtc(std::uint8_t index, std::uint8_t value) { crtc_[index % crtc_.size()] = value; }
  std::uint16_t start_address() const;
  std::uint16_t line_compare() const;  // 10 bits
  // Text colour 0..15 -> DAC entry.
  std::uint8_t attribute_palette(int colour) const { return ac_palette_[colour & 15]; }
  bool blink_enabled() const { return true; }

  // Cursor as the BIOS keeps it: column 0..79, row 0..24.
  int cursor_column() const;
  int cursor_row() const;
  void set_cursor(int column, int row);
  // Cursor shape: BIOS set-cursor-type with CH = start, CL = end.
  void set_cursor_type(std::uint8_t start, std::uint8_t end);
  bool cursor_visible() const;  // bit 5 clear and start <= end
  int cursor_start_line() const { return crtc_[0x0A] & 0x1F; }
  int cursor_end_line() const { return crtc_[0x0B] & 0x1F; }

 private:
  Segment a000_;
  Segment b800_;
  VideoMode mode_ = VideoMode::text80x25;
  Palette dac_{};
  int dac_write_index_ = 0, dac_write_component_ = 0;
  int dac_read_index_ = 0, dac_read_component_ = 0;
  std::array<std::uint8_t, 0x19> crtc_{};
  std::uint8_t crtc_index_ = 0;
  std::array<std::uint8_t, 16> ac_palette_{};
  bool retrace_ = false;
};

// The standard default DAC palettes the BIOS loads on a mode set.
const Palette& default_text_palette();      // mode 3
const Palette& default_graphics_palette();  // mode 13h

}  // namespace pc
