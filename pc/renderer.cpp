// What the monitor shows of the VGA state, frame by frame.
//
// Text mode (80 x 25, 9 x 16 cells, 720 x 400): each cell's character is
// looked up in the 8 x 16 font; a set dot shows the foreground colour, a
// clear one the background.  The ninth dot column repeats the eighth for the
// line-drawing characters 0xC0..0xDF, so horizontal lines join, and is
// background for all others.  Colours go through the attribute controller's
// palette to a DAC entry.  With blink enabled, attribute bit 7 selects blink
// and the background is bits 4..6 only.  The blink counter runs at
// frame / 16: in its even phase blinking characters show, in its odd phase
// their dots show the background.  The cursor counter runs at frame / 8: in
// the even phase the cursor is on and sets every font dot of its scan lines
// (start..end of the cell) to the cell's foreground.  The text page is always
// shown from offset 0 (the programs never move the start address in text
// mode).
//
// Mode 13h (320 x 200, 640 x 400): the 200 pixel rows are each scanned
// twice, 400 scan lines.  Scan line s shows, while s is not above the line
// compare value, the row s / 2 of video memory from the start address (in
// units of 4 bytes); below it, the row (s - line compare - 1) / 2 of memory
// from offset 0.  Video memory is 256 KiB; the 64 KiB A000 window is its
// start, and the rest is never written and reads 0.  Each pixel is two dots
// wide.
#include "pc/renderer.h"

#include <array>

namespace pc {

namespace {

constexpr int cell_height = 16;
constexpr std::uint32_t vga_memory_bytes = 256 * 1024;

std::array<std::uint32_t, 256> dac_colours(const Vga& vga) {
  std::array<std::uint32_t, 256> c{};
  const Palette& dac = vga.dac();
  for (std::size_t i = 0; i < 256; ++i)
    c[i] = static_cast<std::uint32_t>(widen6(dac[i * 3])) << 16 |
           static_cast<std::uint32_t>(widen6(dac[i * 3 + 1])) << 8 | widen6(dac[i * 3 + 2]);
  return c;
}

void render_text(const Vga& vga, std::uint64_t frame, Frame& out, bool eight_dot) {
  const int cell_width = eight_dot ? 8 : 9;
  out.width = text_columns * cell_width;
  out.height = text_rows * cell_height;
  // Every dot is written below: no need to clear the frame first.
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);

  const auto dac = dac_colours(vga);
  const std::uint8_t* font = font8x16();
  const bool blink = vga.blink_enabled();
  const bool blink_on = (frame / 16) % 2 == 0;
  const bool cursor_on = (frame / 8) % 2 == 0 && vga.cursor_visible();
  const int cursor_col = vga.cursor_column(), cursor_row = vga.cursor_row();

  for (int row = 0; row < text_rows; ++row) {
    for (int col = 0; col < text_columns; ++col) {
      const auto offset = static_cast<std::uint16_t>((row * text_columns + col) * 2);
      const std::uint8_t ch = vga.b800()[offset];
      const std::uint8_t at = vga.b800()[static_cast<std::uint16_t>(offset + 1)];
      const std::uint32_t fg = dac[vga.attribute_palette(at & 15)];
      const std::uint32_t bg = dac[vga.attribute_palette(blink ? (at >> 4) & 7 : at >> 4)];
      const bool hidden = blink && (at & 0x80) && !blink_on;
      const bool line_char = ch >= 0xC0 && ch <= 0xDF;
      const bool cursor_here = cursor_on && row == cursor_row && col == cursor_col;
      for (int line = 0; line < cell_height; ++line) {
        std::uint8_t dots = hidden ? 0 : font[ch * cell_height + line];
        if (cursor_here && line >= vga.cursor_start_line() && line <= vga.cursor_end_line())
          dots = 0xFF;
        std::uint32_t* px =
            &out.pixels[static_cast<std::size_t>(row * cell_height + line) * out.width +
                        static_cast<std::size_t>(col * cell_width)];
        for (int x = 0; x < 8; ++x) px[x] = (dots & (0x80 >> x)) ? fg : bg;
        if (!eight_dot) px[8] = (line_char && (dots & 1)) ? fg : bg;
      }
    }
  }
}

void render_graphics(const Vga& vga, Frame& out) {
  out.width = 640;
  out.height = 400;
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);  // every dot is written
  const auto dac = dac_colours(vga);
  const int split = vga.line_compare();
  const std::uint32_t start = static_cast<std::uint32_t>(vga.start_address()) * 4;
  for (int s = 0; s < 400; ++s) {
    std::uint32_t base;
    int pixel_row;
    if (s > split) {
      base = 0, pixel_row = (s - split - 1) / 2;
    } else {
      base = start, pixel_row = s / 2;
    }
    std::uint32_t* px = &out.pixels[static_cast<std::size_t>(s) * out.width];
    for (int x = 0; x < 320; ++x) {
      const std::uint32_t at =
          (base + static_cast<std::uint32_t>(pixel_row * 320 + x)) % vga_memory_bytes;
      const std::uint8_t v = at < Segment::size ? vga.a000()[static_cast<std::uint16_t>(at)] : 0;
      px[2 * x] = px[2 * x + 1] = dac[v];
    }
  }
}

}  // namespace

void render(const Vga& vga, std::uint64_t frame, Frame& out, RenderOptions options) {
  if (vga.mode() == VideoMode::graphics320x200) {
    render_graphics(vga, out);
  } else {
    render_text(vga, frame, out, options.eight_dot_cells);
  }
}

Frame render(const Vga& vga, std::uint64_t frame, RenderOptions options) {
  Frame f;
  render(vga, frame, f, options);
  return f;
}

}  // namespace pc
