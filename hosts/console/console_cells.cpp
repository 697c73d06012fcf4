/*
 * Turns VGA text or a half-block picture into character-and-attribute cells, then finds the areas
 * that differ from an earlier set. Both converters resize and overwrite the caller's vector, so it
 * can be reused from frame to frame. Nothing is remembered between calls: the caller keeps the
 * cells last shown and passes them to changed_rects.
 */
#include "hosts/console/console_cells.h"

#include <algorithm>

#include "hosts/ansi/colour_reduction.h"
#include "pc/cp437.h"
#include "pc/text_attr.h"
#include "pc/text_page.h"

namespace hosts::console {

void text_cells(const pc::Vga& vga, bool blink_on, std::vector<ConsoleCell>& out) {
  out.resize(80 * 25);
  const pc::ConstTextPage page(vga.b800());
  for (int y = 0; y < 25; ++y) {
    for (int x = 0; x < 80; ++x) {
      const pc::TextAttr attr = pc::decode_attr(page.attr_at(x + 1, y + 1), vga.blink_enabled());
      const char32_t u = pc::cp437::to_unicode(page.char_at(x + 1, y + 1));
      ConsoleCell& c = out[static_cast<std::size_t>(y) * 80 + x];
      // Code 0 and a blinking character in its off phase become a space, which leaves the
      // background colour visible.
      c.ch = (u == 0 || (attr.blink && !blink_on)) ? u' ' : static_cast<char16_t>(u);
      c.attribute = static_cast<std::uint8_t>(attr.bg << 4 | attr.fg);
    }
  }
}

void picture_cells(const ansi::Grid& grid, std::vector<ConsoleCell>& out) {
  out.resize(grid.cells.size());
  for (std::size_t i = 0; i < grid.cells.size(); ++i) {
    const ansi::Cell& c = grid.cells[i];
    const int top = ansi::nearest_16(c.fg), bottom = ansi::nearest_16(c.bg);
    out[i].ch = top == bottom ? u' ' : u'\u2580';
    out[i].attribute = static_cast<std::uint8_t>(bottom << 4 | top);
  }
}

std::vector<CellRect> changed_rects(const std::vector<ConsoleCell>& shown,
                                    const std::vector<ConsoleCell>& now, int width) {
  std::vector<CellRect> rects;
  if (width <= 0) return rects;
  const int height = static_cast<int>(now.size()) / width;
  // Sizes that differ leave no cell-by-cell match, so the whole grid is returned.
  if (shown.size() != now.size()) {
    if (height > 0) rects.push_back({0, 0, width, height});
    return rects;
  }
  CellRect run;
  int left = width, right = -1;
  // The extra pass at y == height counts as an unchanged row and closes a run that reaches the
  // bottom.
  for (int y = 0; y <= height; ++y) {
    int first = width, last = -1;
    if (y < height) {
      const std::size_t row = static_cast<std::size_t>(y) * width;
      for (int x = 0; x < width; ++x) {
        if (shown[row + x] == now[row + x]) continue;
        first = std::min(first, x);
        last = x;
      }
    }
    if (last >= 0) {
      if (run.height == 0) run.y = y;
      ++run.height;
      left = std::min(left, first);
      right = std::max(right, last);
    } else if (run.height > 0) {
      // Changes at columns 5 and 60 of adjacent rows give one rectangle 56 wide.
      rects.push_back({left, run.y, right - left + 1, run.height});
      run = {};
      left = width, right = -1;
    }
  }
  return rects;
}

int cursor_percent(int start_line, int end_line) {
  if (end_line < start_line) return 100;
  return std::clamp((std::min(end_line, 15) - start_line + 1) * 100 / 16, 1, 100);
}

}  // namespace hosts::console
