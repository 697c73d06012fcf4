/*
 * Fills a Grid of terminal cells from the emulated VGA state. Text mode copies the 80 x 25 page
 * cell by cell, with colours looked up through the attribute palette and the DAC. Graphics mode
 * scales the picture so that each cell holds two stacked halves, the upper in fg and the lower in
 * bg, either by sampling one dot per half and keeping its DAC entry or by averaging the rendered
 * frame.
 */
#include "hosts/ansi/screen_model.h"

#include <algorithm>

#include "pc/cp437.h"
#include "pc/renderer.h"
#include "pc/text_attr.h"
#include "pc/text_page.h"

namespace hosts::ansi {

void build_text_grid(const pc::Vga& vga, Grid& out) {
  out.width = 80;
  out.height = 25;
  out.graphics = false;
  out.cells.resize(80 * 25);
  // Filled before the cells, which take their RGB values from this table.
  for (int i = 0; i < 16; ++i)
    out.attribute_rgb[i] = pc::dac_colour(vga.dac(), vga.attribute_palette(i));
  const pc::ConstTextPage page(vga.b800());
  for (int y = 0; y < 25; ++y) {
    for (int x = 0; x < 80; ++x) {
      // The page counts columns and rows from 1, the grid from 0.
      const std::uint8_t ch = page.char_at(x + 1, y + 1);
      const std::uint8_t a = page.attr_at(x + 1, y + 1);
      Cell& c = out.at(x, y);
      c.cp437 = ch;
      const char32_t u = pc::cp437::to_unicode(ch);
      // NUL and the no-break space become plain spaces for the terminal, while cp437 keeps the
      // original byte.
      c.glyph = (u == 0 || u == 0xA0) ? U' ' : static_cast<std::uint32_t>(u);
      const pc::TextAttr attr = pc::decode_attr(a, vga.blink_enabled());
      c.fg_index = attr.fg;
      c.blink = attr.blink;
      c.bg_index = attr.bg;
      c.fg = out.attribute_rgb[c.fg_index];
      c.bg = out.attribute_rgb[c.bg_index];
    }
  }
  out.cursor_visible = vga.cursor_visible();
  out.cursor_column = std::clamp(vga.cursor_column(), 0, 79);
  out.cursor_row = std::clamp(vga.cursor_row(), 0, 24);
  out.cursor_block = vga.cursor_start_line() < 8;
}

int sample_x(int cx, int w) {
  // Takes the dot at the middle of the cell: column 0 of 80 samples at 1/160 of the width. For cx
  // below w the result stays below index_width.
  return (2 * cx + 1) * pc::index_width / (2 * w);
}

int sample_scan_line(int cy, bool bottom, int h) {
  // Numbers the half cells from the top, 0 to 2h - 1, and samples the middle of each: the lower
  // half of row 3 is half 7, at 15 / (4h) of the height.
  const int half = 2 * cy + (bottom ? 1 : 0);
  return (2 * half + 1) * pc::index_height / (4 * h);
}

void build_graphics_grid(const pc::Vga& vga, int columns, int rows, Grid& out, bool indexed) {
  // Half-block cells are about square pixels; a 4:3 picture of H cell rows
  // is 8H/3 cells wide.
  int h = std::max(1, std::min(rows, columns * 3 / 8));
  // An 80 x 25 terminal gives h = 25 and w = 66; with 40 columns the width is the limit and the
  // picture is 40 x 15.
  int w = std::max(1, std::min(columns, h * 8 / 3));
  out.width = w;
  out.height = h;
  out.graphics = true;
  out.cursor_visible = false;
  out.cells.assign(static_cast<std::size_t>(w) * h, Cell{});
  out.indexed = indexed;
  if (indexed) {
    // Kept per thread so that their storage can be reused from one frame to the next.
    thread_local pc::FrameInputs inputs;
    thread_local std::vector<std::uint8_t> dots;
    pc::frame_inputs(vga, 0, inputs);
    pc::render_indices(inputs, dots);
    out.dac_rgb = pc::dac_colours(vga.dac());
    for (int cy = 0; cy < h; ++cy) {
      const auto* top =
          &dots[static_cast<std::size_t>(sample_scan_line(cy, false, h)) * pc::index_width];
      const auto* bottom =
          &dots[static_cast<std::size_t>(sample_scan_line(cy, true, h)) * pc::index_width];
      for (int cx = 0; cx < w; ++cx) {
        Cell& c = out.at(cx, cy);
        const int x = sample_x(cx, w);
        c.fg_index = top[x];
        c.bg_index = bottom[x];
        c.fg = out.dac_rgb[c.fg_index];
        c.bg = out.dac_rgb[c.bg_index];
        // Compares entries, not colours: two entries that look alike now may differ after a DAC
        // change, so they still get a half block.
        c.glyph = c.fg_index == c.bg_index ? U' ' : 0x2580;
        c.cp437 = c.fg_index == c.bg_index ? ' ' : 0xDF;
      }
    }
    return;
  }
  const pc::Frame frame = pc::render(vga, 0);
  // Average the 640 x 400 frame over each half cell.
  auto average = [&frame](int x0, int x1, int y0, int y1) {
    std::uint64_t r = 0, g = 0, b = 0, n = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const std::uint32_t p = frame.at(x, y);
        r += p >> 16 & 255;
        g += p >> 8 & 255;
        b += p & 255;
        ++n;
      }
    }
    // An empty range gives black instead of a division by zero.
    if (n == 0) return 0u;
    return static_cast<std::uint32_t>((r / n) << 16 | (g / n) << 8 | (b / n));
  };
  for (int cy = 0; cy < h; ++cy) {
    for (int cx = 0; cx < w; ++cx) {
      // A cell covers at least one column even when the grid is wider than the frame. At 640 dots
      // and 66 cells, cell 1 averages columns 9 to 18.
      const int x0 = cx * frame.width / w, x1 = std::max(x0 + 1, (cx + 1) * frame.width / w);
      const int top0 = (2 * cy) * frame.height / (2 * h);
      const int top1 = std::max(top0 + 1, (2 * cy + 1) * frame.height / (2 * h));
      const int bot1 = std::max(top1 + 1, (2 * cy + 2) * frame.height / (2 * h));
      Cell& c = out.at(cx, cy);
      c.fg = average(x0, x1, top0, top1);
      // Forcing at least one line per half can push bot1 past the last line, hence the limit.
      c.bg = average(x0, x1, top1, std::min(bot1, frame.height));
      // The upper half block, or a space where both halves are alike.
      c.glyph = c.fg == c.bg ? U' ' : 0x2580;
      c.cp437 = c.fg == c.bg ? ' ' : 0xDF;
    }
  }
}

}  // namespace hosts::ansi
