// The two-entry menu: "APPLY FOR VeXOnet" runs an application, "QUiT" or
// Esc leaves.  Space picks the highlighted entry, Up and Down move the
// highlight round; every other key is dropped.
#include "boardapp/board_screens.h"
#include "boardapp/program.h"

namespace boardapp {
namespace {

constexpr int entry_column = 7;
constexpr int first_entry_row = 17;
constexpr std::uint8_t entry_count = 2;
constexpr std::uint8_t normal_attr = 0x0F;
constexpr std::uint8_t highlight_attr = 0x83;  // cyan on black, blinking

}  // namespace

// An entry at its place; the cursor then moves to the start of the next row.
void Program::write_entry(int entry, std::uint8_t attribute) {
  con_.set_attr(attribute);
  con_.gotoxy(entry_column, first_entry_row + entry - 1);
  con_.writeln(s_.menu_entries[entry - 1].view());
}

void Program::board_menu() {
  fx_.rise_in(menu_image, 25, s_.roll_delay);

  s_.selected_entry = 0;
  s_.current_entry = 1;
  s_.previous_entry = 1;
  s_.menu_done = false;
  s_.menu_entries[0] = "APPLY FOR VeXOnet";
  s_.menu_entries[1] = "     QUiT        ";

  for (int entry = 1; entry <= entry_count; ++entry) write_entry(entry, normal_attr);

  while (!s_.menu_done) {
    write_entry(s_.previous_entry, normal_attr);
    write_entry(s_.current_entry, highlight_attr);
    s_.previous_entry = s_.current_entry;
    s_.last_key = fx_.get_key();
    fx_.shape_cursor(1, 0);

    switch (s_.last_key) {
      case pc::key::space:
        s_.selected_entry = s_.current_entry;
        s_.menu_done = true;
        break;
      case pc::key::down:
        s_.current_entry = s_.current_entry == entry_count ? 1 : s_.current_entry + 1;
        break;
      case pc::key::up:
        s_.current_entry = s_.current_entry == 1 ? entry_count : s_.current_entry - 1;
        break;
      case pc::key::esc:
        con_.set_attr(pc::attr::light_grey);
        con_.gotoxy(80, 25);
        s_.menu_done = true;
        s_.quit_requested = true;
        break;
      default:
        break;
    }

    if (s_.selected_entry == 1) {
      run_board_interview();
    } else if (s_.selected_entry == 2) {
      s_.menu_done = true;
      s_.quit_requested = true;
    }
  }

  fx_.shape_cursor(13, 14);
  con_.gotoxy(1, 25);
}

}  // namespace boardapp
