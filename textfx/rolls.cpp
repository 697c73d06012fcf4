// Screen rolls on the colour text page.
//
// The page at B800:0000 holds 25 rows of 80 cells, each a character byte and
// an attribute byte: 160 bytes a row, 4000 bytes in all.  The rolls move
// whole rows with the console's block moves (which are correct for
// overlapping areas) and pause with its millisecond delay between steps.
// They go to video memory while it is displayed; there is no retrace wait.
#include <algorithm>

#include "pc/text_page.h"
#include "textfx/textfx.h"

namespace textfx {
namespace {

constexpr std::uint16_t row_offset(int row) {  // 1-based row
  return static_cast<std::uint16_t>(pc::text_cell_offset(1, row));
}

}  // namespace

void Fx::roll_away(std::uint16_t delay_ms) {
  pc::Console& con = m_.console();
  for (int pass = 0; pass < pc::text_rows; ++pass) {
    // Bottom row first: a wave running up while the picture sinks one row.
    for (int r = pc::text_rows; r >= 2; --r) {
      con.move_within_video(row_offset(r - 1), row_offset(r), pc::text_row_bytes);
      con.delay(delay_ms);
    }
    con.gotoxy(1, 1);
    con.clreol();
  }
}

void Fx::rise_in(const pc::TextScreen& image, int rows, std::uint16_t delay_ms) {
  // More steps than the screen has rows would reach outside the page and the image.
  rows = std::clamp(rows, 0, pc::text_rows);
  pc::Console& con = m_.console();
  for (int n = 1; n <= rows; ++n) {
    con.delay(delay_ms);
    con.move_to_video(image.data(), row_offset(pc::text_rows + 1 - n),
                      static_cast<std::size_t>(n) * pc::text_row_bytes);
  }
}

void Fx::push_in(const pc::TextScreen& image, std::uint16_t delay_ms) {
  constexpr int steps = pc::text_rows - 1;  // image row 25 is never shown
  pc::Console& con = m_.console();
  for (int n = 1; n <= steps; ++n) {
    con.move_within_video(row_offset(1), row_offset(2), steps * pc::text_row_bytes);
    con.move_to_video(image.data() + row_offset(steps + 1 - n), row_offset(1),
                      static_cast<std::size_t>(n) * pc::text_row_bytes);
    con.delay(delay_ms);
  }
}

}  // namespace textfx
