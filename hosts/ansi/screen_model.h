// What the terminal should show: a grid of cells built from the emulated
// VGA.  Text mode gives the 80 x 25 page with its colours taken from the
// current DAC through the attribute mapping (so fades show); mode 13h gives
// a picture of half-block cells, each cell two pixels tall, scaled to fit.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pc/text_attr.h"
#include "pc/vga.h"

namespace hosts::ansi {

struct Cell {
  std::uint32_t glyph = ' ';  // Unicode code point (UTF-8 output) ...
  std::uint8_t cp437 = ' ';   // ... or the CP437 byte (CP437 output)
  std::uint8_t fg_index = 7;  // attribute colours 0..15 (text mode), DAC entries (indexed mode 13h)
  std::uint8_t bg_index = 0;
  std::uint32_t fg = pc::text_colours[7];  // 0xRRGGBB as the monitor shows them
  std::uint32_t bg = 0;
  bool blink = false;
  bool unknown = false;  // a cell whose look on the terminal is not known
  // Whether the cell shows only its background: a space, and in CP437
  // output the other bytes a terminal shows blank (NUL, 0xFF).
  bool blank(bool utf8) const {
    return utf8 ? glyph == ' ' : (cp437 == ' ' || cp437 == 0 || cp437 == 0xFF);
  }
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct Grid {
  int width = 0;
  int height = 0;
  std::vector<Cell> cells;
  bool graphics = false;
  // The cursor, when shown: 0-based column and row; underline or block.
  bool cursor_visible = false;
  int cursor_column = 0, cursor_row = 0;
  bool cursor_block = false;
  // The 16 attribute colours as the DAC shows them now (0xRRGGBB).
  std::uint32_t attribute_rgb[16] = {};
  // Mode 13h built indexed: each cell's halves name DAC entries, and these
  // are the 256 entries as the monitor shows them (0xRRGGBB).
  bool indexed = false;
  std::array<std::uint32_t, 256> dac_rgb{};

  Cell& at(int x, int y) { return cells[static_cast<std::size_t>(y) * width + x]; }
  const Cell& at(int x, int y) const { return cells[static_cast<std::size_t>(y) * width + x]; }
};

// The text page as cells.
void build_text_grid(const pc::Vga& vga, Grid& out);
// Mode 13h as half-block cells fitting `columns` x `rows` terminal cells
// (4:3).  Each half is the picture's average colour over it, or, `indexed`,
// the DAC entry of the dot at its centre.
void build_graphics_grid(const pc::Vga& vga, int columns, int rows, Grid& out,
                         bool indexed = false);
// Where half cell (cx, top or bottom) of a w x h grid is sampled in the
// 320 x 400 picture of DAC indices (pc::render_indices).
int sample_x(int cx, int w);
int sample_scan_line(int cy, bool bottom, int h);

}  // namespace hosts::ansi
