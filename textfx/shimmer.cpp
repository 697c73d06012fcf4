// The shimmering prompt: the text in dark grey, with a white head and a
// light-grey tail running from its right end to the left and back, until the
// program's end condition holds after a cycle.
//
// A cycle is one leftward and one rightward pass with 2L - 1 pauses, so a
// key is noticed only at the end of a cycle.
//   member: one key is read after a cycle, if one is waiting; Enter ends the
//           prompt, any other key is dropped and the cycles go on.
//   board:  any key waiting after a cycle ends the prompt; it stays unread.
#include "textfx/textfx.h"

namespace textfx {
namespace {

void put(pc::Console& con, int column, int row, std::uint8_t c, std::uint8_t attr) {
  con.set_attr(attr);
  con.gotoxy(column, row);
  con.write(c);
}

}  // namespace

void Fx::shimmer_prompt(const pc::ShortString& text, std::uint16_t delay_ms, int x, int y) {
  using namespace pc::attr;
  pc::Console& con = m_.console();
  const int length = text.length();
  // Character k of the text in its own cell.
  auto at = [&](int k, std::uint8_t attr) { put(con, x + k - 1, y, text.at(k), attr); };

  for (;;) {
    con.set_attr(dark_grey);
    con.gotoxy(x, y);
    con.write(text);

    // Leftward pass.
    for (int i = 0; i < length; ++i) {
      if (i == 0) {
        put(con, x + length, y, ' ', white);
      } else {
        at(length - i, white);
        at(length - i + 1, light_grey);
        if (i >= 2) at(length - i + 2, dark_grey);
      }
      con.delay(delay_ms);
    }
    // Rightward pass.
    for (int i = 2; i <= length; ++i) {
      at(i, white);
      at(i - 1, i == 2 ? white : light_grey);
      if (i >= 3) at(i - 2, dark_grey);
      put(con, x - 1, y, ' ', dark_grey);
      con.delay(delay_ms);
    }

    // An empty text makes cycles without pauses: wait for the key instead of
    // spinning.
    if (length == 0) m_.wait_for_key();

    if (variant_ == Variant::member) {
      if (con.keypressed() && get_key() == pc::key::enter) break;
    } else {
      if (con.keypressed()) break;
    }
  }

  con.gotoxy(x, y);
  con.set_attr(dark_grey);
  con.write(text);
}

}  // namespace textfx
