// Menu entries leaving the screen sideways, a cell per step, shaded dark and
// light at the edge where they vanish.  Neither slide redraws the text's
// first or last cell on every step and the shaded draws never draw the last
// character, so the texts given are padded with spaces at both ends.
#include "textfx/textfx.h"

namespace textfx {
namespace {

void put(pc::Console& con, int column, int row, std::uint8_t c) {
  con.gotoxy(column, row);
  con.write(c);
}

// Dark first cell, light second cell, then characters 3 .. m - 1 brightened
// one per pause, left to right.  Leaves the cursor at (x + 1, y), attribute
// white (for an empty string only the go-to).
void shaded_draw(pc::Console& con, const pc::ShortString& s, int x, int y, std::uint16_t delay_ms) {
  const int m = s.length();
  con.gotoxy(x, y);
  for (int j = 1; j <= m; ++j) {
    con.set_attr(pc::attr::dark_grey);
    put(con, x, y, s.at(1));
    if (j < m - 1) {
      con.set_attr(pc::attr::light_grey);
      put(con, x + 1, y, s.at(2));
    }
    con.set_attr(pc::attr::white);
    if (j < m - 2) put(con, x + j + 1, y, s.at(j + 2));
    con.delay(delay_ms);
  }
}

// Dark at col + m - 1, light at col + m - 2, then characters 1 .. m - 4
// brightened one cell right of their place (character k at col + k + 1),
// pausing after each bright one.
void right_shaded_draw(pc::Console& con, const pc::ShortString& s, int col, int y,
                       std::uint16_t delay_ms) {
  const int m = s.length();
  con.gotoxy(col, y);
  if (m < 3) return;
  for (int j = 1; j <= m - 2; ++j) {
    if (j == 1) {
      con.set_attr(pc::attr::dark_grey);
      put(con, col + m - 1, y, s.at(m - 1));
    } else if (j == 2) {
      con.set_attr(pc::attr::light_grey);
      put(con, col + m - 2, y, s.at(m - 2));
    } else {
      con.set_attr(pc::attr::white);
      put(con, col + j - 1, y, s.at(j - 2));
      con.delay(delay_ms);
    }
  }
}

}  // namespace

void Fx::slide_out_left(int x, int y, std::uint16_t delay_ms, const pc::ShortString& text) {
  pc::Console& con = m_.console();
  pc::ShortString s = text;
  shaded_draw(con, s, x, y, delay_ms);
  for (int i = 1; i <= text.length(); ++i) {
    s.erase(1);
    shaded_draw(con, s, x, y, delay_ms);
    if (s.length() - 2 < i) {
      con.write(' ');  // at the cursor: x + 1, or x once s is empty
      con.delay(delay_ms);
    }
  }
}

void Fx::slide_out_right(int x, int y, std::uint16_t delay_ms, const pc::ShortString& text) {
  pc::Console& con = m_.console();
  pc::ShortString s = text;
  int col = x - 1;
  int k = 0;
  for (int i = 1; i <= text.length(); ++i) {
    k = s.length();
    right_shaded_draw(con, s, col, y, delay_ms);
    --k;
    s.erase(k);  // the character before the last; nothing when k is 0
    ++col;
    con.delay(delay_ms);
  }
  con.gotoxy(col + k - 2, y);
  con.write("  ");
}

}  // namespace textfx
