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

#include "pc/text_attr.h"
#include "pc/text_page.h"

namespace pc {

namespace {

constexpr int cell_height = 16;
constexpr std::uint32_t vga_memory_bytes = 256 * 1024;

constexpr int cursor_phase_frames = 8;
constexpr int blink_phase_frames = 16;

bool even_phase(std::uint64_t frame, int phase_frames) {
  return (frame / phase_frames) % 2 == 0;
}
std::uint64_t next_phase(std::uint64_t frame, int phase_frames) {
  return (frame / phase_frames + 1) * phase_frames;
}

void render_text(const FrameInputs& in, Frame& out, bool eight_dot) {
  const int cell_width = eight_dot ? 8 : 9;
  out.width = text_columns * cell_width;
  out.height = text_rows * cell_height;
  // Every dot is written below: no need to clear the frame first.
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);

  const auto dac = dac_colours(in.dac);
  const std::uint8_t* font = font8x16();
  const bool blink = in.blink_enabled;
  const bool cursor_on = in.cursor_phase_on && in.cursor_visible;
  const ConstTextPage page(in.memory.data());

  for (int row = 0; row < text_rows; ++row) {
    for (int col = 0; col < text_columns; ++col) {
      const std::uint8_t ch = page.char_at(col + 1, row + 1);
      const std::uint8_t at = page.attr_at(col + 1, row + 1);
      const TextAttr attr = decode_attr(at, blink);
      const std::uint32_t fg = dac[in.attribute_palette[attr.fg]];
      const std::uint32_t bg = dac[in.attribute_palette[attr.bg]];
      const bool hidden = attr.blink && !in.blink_phase_on;
      const bool line_char = ch >= 0xC0 && ch <= 0xDF;
      const bool cursor_here = cursor_on && row == in.cursor_row && col == in.cursor_column;
      for (int line = 0; line < cell_height; ++line) {
        std::uint8_t dots = hidden ? 0 : font[ch * cell_height + line];
        if (cursor_here && line >= in.cursor_start_line && line <= in.cursor_end_line) dots = 0xFF;
        std::uint32_t* px =
            &out.pixels[static_cast<std::size_t>(row * cell_height + line) * out.width +
                        static_cast<std::size_t>(col * cell_width)];
        for (int x = 0; x < 8; ++x) px[x] = (dots & (0x80 >> x)) ? fg : bg;
        if (!eight_dot) px[8] = (line_char && (dots & 1)) ? fg : bg;
      }
    }
  }
}

void render_graphics(const FrameInputs& in, Frame& out) {
  out.width = 640;
  out.height = 400;
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);  // every dot is written
  const auto dac = dac_colours(in.dac);
  thread_local std::vector<std::uint8_t> indices;
  render_indices(in, indices);
  for (std::size_t i = 0; i < indices.size(); ++i)
    out.pixels[2 * i] = out.pixels[2 * i + 1] = dac[indices[i]];
}

}  // namespace

std::array<std::uint32_t, 256> dac_colours(const Palette& dac) {
  std::array<std::uint32_t, 256> c{};
  for (std::size_t i = 0; i < 256; ++i) c[i] = dac_colour(dac, static_cast<int>(i));
  return c;
}

void render_indices(const FrameInputs& in, std::vector<std::uint8_t>& out) {
  out.resize(static_cast<std::size_t>(index_width) * index_height);
  const int split = in.line_compare;
  const std::uint32_t start = static_cast<std::uint32_t>(in.start_address) * 4;
  for (int s = 0; s < index_height; ++s) {
    std::uint32_t base;
    int pixel_row;
    if (s > split) {
      base = 0, pixel_row = (s - split - 1) / 2;
    } else {
      base = start, pixel_row = s / 2;
    }
    std::uint8_t* px = &out[static_cast<std::size_t>(s) * index_width];
    for (int x = 0; x < index_width; ++x) {
      const std::uint32_t at =
          (base + static_cast<std::uint32_t>(pixel_row * 320 + x)) % vga_memory_bytes;
      px[x] = at < Segment::size ? in.memory[at] : 0;
    }
  }
}

void frame_inputs(const Vga& vga, std::uint64_t frame, FrameInputs& out) {
  const bool text = vga.mode() != VideoMode::graphics320x200;
  out.mode = text ? VideoMode::text80x25 : VideoMode::graphics320x200;
  out.dac = vga.dac();
  if (!text) {
    out.memory.assign(vga.a000().data(), vga.a000().data() + Segment::size);
    out.attribute_palette = {};
    out.blink_enabled = out.cursor_visible = out.any_cell_blinks = false;
    out.cursor_column = out.cursor_row = out.cursor_start_line = out.cursor_end_line = 0;
    out.cursor_phase_on = out.blink_phase_on = true;
    out.start_address = vga.start_address();
    out.line_compare = vga.line_compare();
    return;
  }
  out.memory.assign(vga.b800().data(), vga.b800().data() + text_page_bytes);
  for (int i = 0; i < 16; ++i) out.attribute_palette[i] = vga.attribute_palette(i);
  out.blink_enabled = vga.blink_enabled();
  out.cursor_visible = vga.cursor_visible();
  out.cursor_column = vga.cursor_column();
  out.cursor_row = vga.cursor_row();
  out.cursor_start_line = vga.cursor_start_line();
  out.cursor_end_line = vga.cursor_end_line();
  out.cursor_phase_on = !out.cursor_visible || even_phase(frame, cursor_phase_frames);
  out.any_cell_blinks = false;
  if (out.blink_enabled)
    for (int i = 1; i < text_page_bytes && !out.any_cell_blinks; i += 2)
      out.any_cell_blinks = (out.memory[i] & 0x80) != 0;
  out.blink_phase_on = !out.any_cell_blinks || even_phase(frame, blink_phase_frames);
  out.start_address = out.line_compare = 0;
}

FrameInputs frame_inputs(const Vga& vga, std::uint64_t frame) {
  FrameInputs in;
  frame_inputs(vga, frame, in);
  return in;
}

std::optional<std::uint64_t> next_change_frame(const FrameInputs& inputs, std::uint64_t frame) {
  // The blink phase moves on a multiple of the cursor's.
  if (inputs.cursor_visible) return next_phase(frame, cursor_phase_frames);
  if (inputs.any_cell_blinks) return next_phase(frame, blink_phase_frames);
  return std::nullopt;
}

void render(const FrameInputs& inputs, Frame& out, RenderOptions options) {
  if (inputs.mode == VideoMode::graphics320x200) {
    render_graphics(inputs, out);
  } else {
    render_text(inputs, out, options.eight_dot_cells);
  }
}

void render(const Vga& vga, std::uint64_t frame, Frame& out, RenderOptions options) {
  render(frame_inputs(vga, frame), out, options);
}

Frame render(const Vga& vga, std::uint64_t frame, RenderOptions options) {
  Frame f;
  render(vga, frame, f, options);
  return f;
}

}  // namespace pc
