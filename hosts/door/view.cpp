/*
 * Cuts from a page the window that fits a smaller screen, and gives the cursor in the window's own
 * rows.
 */
#include "hosts/door/view.h"

#include <algorithm>

namespace hosts::door {

int view_top(int page_rows, int view_rows, bool cursor_visible, int cursor_row) {
  if (view_rows >= page_rows) return 0;
  int top = page_rows - std::max(view_rows, 1);
  // A 25-row page on 24 rows starts at 1; a cursor on row 0 pulls that to 0. A hidden cursor moves
  // nothing.
  if (cursor_visible && cursor_row >= 0 && cursor_row < top) top = cursor_row;
  return top;
}

void build_view(const ansi::Grid& page, int columns, int rows, ansi::Grid& out) {
  const int top = view_top(page.height, rows, page.cursor_visible, page.cursor_row);
  out = page;
  out.width = std::clamp(columns, 1, page.width);
  out.height = std::clamp(rows, 1, page.height);
  out.cells.resize(static_cast<std::size_t>(out.width) * out.height);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) out.at(x, y) = page.at(x, y + top);
  out.cursor_row = page.cursor_row - top;
  out.cursor_visible = page.cursor_visible && out.cursor_row >= 0 && out.cursor_row < out.height &&
                       page.cursor_column < out.width;
}

}  // namespace hosts::door
