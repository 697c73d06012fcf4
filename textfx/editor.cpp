// The line editor: one answer typed into a field of a form screen.
//
// The field is the `capacity` cells from (x, y) along the row.  Editing is in
// overwrite mode; the answer grows only when a character is typed just past
// its end.  Each key redraws the whole field (answer, then filler up to the
// field's width) with the cursor hidden, then shows the cursor at the edit
// position while the next key is awaited.
#include <algorithm>

#include "textfx/textfx.h"

namespace textfx {
namespace {

struct Look {
  std::uint8_t answer_editing;
  std::uint8_t filler_editing_attr;
  std::uint8_t filler_editing;
  std::uint8_t filler_after;  // drawn in dark grey
  std::uint8_t answer_after;
};

constexpr Look member_look{pc::attr::light_blue, pc::attr::light_grey, '.', '.', pc::attr::blue};
constexpr Look board_look{pc::attr::white, pc::attr::dark_grey, 0xB0 /* light shade */, ' ',
                          pc::attr::light_grey};

void write_repeated(pc::Console& con, std::uint8_t c, int count) {
  for (int i = 0; i < count; ++i) con.write(c);
}

// The answer as drawn: itself, or one mask character for each of its characters.
void write_answer(pc::Console& con, const pc::ShortString& answer, std::uint8_t mask) {
  if (mask == 0)
    con.write(answer);
  else
    write_repeated(con, mask, answer.length());
}

}  // namespace

void Fx::edit_field(pc::ShortString& answer, int x, int y, int capacity, const bool* skip) {
  answer.clear();
  if (skip != nullptr && *skip) return;
  edit(answer, x, y, capacity, 0);
}

void Fx::edit_masked_field(pc::ShortString& answer, int x, int y, int capacity, std::uint8_t mask) {
  answer.clear();
  edit(answer, x, y, capacity, mask);
}

void Fx::edit(pc::ShortString& answer, int x, int y, int capacity, std::uint8_t mask) {
  const Look& look = variant_ == Variant::member ? member_look : board_look;
  pc::Console& con = m_.console();
  // Typing never goes past what the variable can hold, even if a caller
  // declares a wider field than its variable.
  const int type_limit = std::min(capacity, answer.capacity());
  int position = 1;
  bool done = false;

  while (!done) {
    shape_cursor(0, 0);
    con.gotoxy(x, y);
    con.set_attr(look.answer_editing);
    write_answer(con, answer, mask);
    con.set_attr(look.filler_editing_attr);
    write_repeated(con, look.filler_editing, capacity - answer.length());
    con.gotoxy(x + position - 1, y);
    shape_cursor(13, 14);

    const pc::KeyCode key = get_key();
    const int length = answer.length();
    switch (key) {
      case pc::key::enter:
      case pc::key::esc:
        done = true;
        break;
      case pc::key::home:
        position = 1;
        break;
      case pc::key::end:
        // On the last character, not after it; an empty answer keeps position 1.
        position = std::max(1, length);
        break;
      case pc::key::right:
        if (position <= length) ++position;
        break;
      case pc::key::left:
        if (position > 1) --position;
        break;
      case pc::key::backspace:
        if (position > 1) {
          answer.erase(position - 1);
          --position;
        }
        break;
      case pc::key::del:
        answer.erase(position);  // nothing past the end
        break;
      case pc::key::alt_d:
        answer.clear();
        position = 1;
        break;
      default:
        if (key >= 32 && key <= 254 && position <= type_limit) {
          const auto c = static_cast<std::uint8_t>(key);
          if (position == length + 1)
            answer.append(static_cast<char>(c));
          else
            answer.set(position, c);
          ++position;
        }
        // Anything else (control codes, 255, other extended keys) is ignored.
        break;
    }
  }

  // The field's final look: filler after the answer, then the answer itself.
  const int length = answer.length();
  con.gotoxy(x + length, y);
  con.set_attr(pc::attr::dark_grey);
  write_repeated(con, look.filler_after, capacity - length);
  con.gotoxy(x, y);
  con.set_attr(look.answer_after);
  write_answer(con, answer, mask);
  shape_cursor(0, 0);
}

}  // namespace textfx
