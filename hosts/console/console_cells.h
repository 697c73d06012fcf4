// What the console shows, as its own cells: the text page cell for cell
// (the character through CP437, the PC's attribute as the console shows
// it), or mode 13h as half-block cells in the nearest of the 16 colours;
// and the rectangles in which one set of cells differs from another.
// Plain C++ over pc/ and the ANSI library's cells.
#pragma once

#include <vector>

#include "hosts/ansi/screen_model.h"
#include "pc/vga.h"
#include "platform/console_device.h"

namespace hosts::console {

using platform::ConsoleCell;

// The 80 x 25 text page.  The console has no blinking cells: where the
// attribute's top bit blinks (the VGA's blink enable), the console shows
// the dark background and the character only in the blink's on phase
// (`blink_on`); else the top bit is the bright background, as the console
// shows it.
void text_cells(const pc::Vga& vga, bool blink_on, std::vector<ConsoleCell>& out);

// A picture's half-block grid (ansi::build_graphics_grid) in the 16
// colours: the upper half block in the top half's colour on the bottom
// half's, a blank where both are the same colour.
void picture_cells(const ansi::Grid& grid, std::vector<ConsoleCell>& out);

struct CellRect {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const CellRect&, const CellRect&) = default;
};

// The rectangles of a `width`-wide grid to write so that `shown` becomes
// `now` (both the same size): each run of rows that has changes, from the
// leftmost to the rightmost change in them.  Everything when `shown` is
// empty.
std::vector<CellRect> changed_rects(const std::vector<ConsoleCell>& shown,
                                    const std::vector<ConsoleCell>& now, int width);

// The cursor's height as the console takes it (1..100 percent of the cell)
// from the VGA's cursor start and end lines of a 16-line cell.
int cursor_percent(int start_line, int end_line);

}  // namespace hosts::console
