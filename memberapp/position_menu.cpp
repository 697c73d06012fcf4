// The visible run: the opening show of four pictures and the title, the
// position menu (Left and Right turn it, Up or Down apply, Esc leaves), one
// application per confirmed entry, and the credits line.
#include "memberapp/member_screens.h"
#include "memberapp/program.h"

namespace memberapp {

namespace {

// Has to match the size of menu_entries in State and the five roles dispatched below, since the
// entry numbers run from 1 to this count.
constexpr int entry_count = 5;
constexpr int entry_x = 26;
constexpr int entry_y = 20;

// The padding to 24 or 25 characters lets one entry overwrite another without leaving letters
// behind; a menu_entries string holds 27.
constexpr std::string_view entry_texts[entry_count] = {
    "    Apply for Artist     ", "    Apply for Coder      ", "   Apply for musician    ",
    "    Apply for Writer     ", "   Apply for Courier    ",
};

// " ·∙ Coded by: Brume  Music by: Stone Heron ∙· "
constexpr std::string_view credits_line =
    " \372\371 Coded by: Brume  Music by: Stone Heron \371\372 ";

}  // namespace

void Program::opening_show() {
  fx_.fade_out(15);
  con_.show_screen(opening_screen_1);
  fx_.fade_in(7);
  con_.delay(400);
  fx_.push_in(opening_screen_2, 39);
  fx_.push_in(opening_screen_3, 39);
  fx_.push_in(opening_screen_4, 39);
  fx_.fade_out(10);
  con_.clrscr();
  fx_.fade_in(0);
  fx_.rise_in(title_screen, 25, 8);
  // ask_references shows this same text on the hand-off screen, so the show has to come before the
  // first application.
  s_.prompt_text = "HIT TO MOVE ON!";
  fx_.shimmer_prompt(s_.prompt_text, 30, 30, 24);
}

void Program::run_menu_pass() {
  fx_.fade_out(15);
  // The test after the key switch reads this on every turn, so a role left from the last
  // application would start another one on the first Left or Right.
  s_.selected_role = 0;
  s_.current_entry = 1;
  s_.previous_entry = 1;
  s_.menu_done = false;

  con_.show_screen(menu_screen);
  con_.gotoxy(74, 25);
  con_.set_attr(pc::attr::light_grey);
  con_.write(s_.version_text);
  fx_.fade_in(7);

  for (int i = 0; i < entry_count; ++i) s_.menu_entries[i] = entry_texts[i];
  con_.set_attr(pc::attr::white);

  while (!s_.menu_done) {
    // The entry that was on screen when the key came leaves sideways.
    if (s_.last_key == pc::key::right) {
      fx_.slide_out_right(entry_x, entry_y, 3, s_.menu_entries[s_.previous_entry - 1]);
      con_.delay(100);
    } else if (s_.last_key == pc::key::left) {
      fx_.slide_out_left(entry_x, entry_y, 3, s_.menu_entries[s_.previous_entry - 1]);
    }

    con_.gotoxy(entry_x, entry_y);
    con_.set_attr(pc::attr::white);
    con_.delay(200);
    con_.write(s_.menu_entries[s_.current_entry - 1]);

    // Taken before the key is read, so it still names the entry on screen once the switch has
    // moved current_entry: Right on entry 5 leaves previous 5 and current 1, and the next turn
    // slides out text 5 and writes text 1.
    s_.previous_entry = s_.current_entry;
    s_.last_key = fx_.get_key();
    fx_.shape_cursor(1, 0);

    switch (s_.last_key) {
      case pc::key::up:
      case pc::key::down:
        s_.selected_role = s_.current_entry;
        s_.menu_done = true;
        break;
      case pc::key::right:
        s_.current_entry = s_.current_entry == entry_count ? 1 : s_.current_entry + 1;
        break;
      case pc::key::left:
        s_.current_entry = s_.current_entry == 1 ? entry_count : s_.current_entry - 1;
        break;
      case pc::key::esc:
        con_.set_attr(pc::attr::light_grey);
        con_.gotoxy(80, 25);
        s_.menu_done = true;
        // Ends the loop in run_position_menu; selected_role is still 0 here, so no application
        // starts.
        s_.quit_requested = true;
        break;
      default:
        break;  // the same entry is written again
    }

    // The order matters: run_interview creates the file and leaves it open, the role's questions
    // add two lines, and ask_references closes it. menu_done is already set, so the pass ends
    // after that.
    if (s_.selected_role >= 1 && s_.selected_role <= entry_count) {
      run_interview();
      switch (s_.selected_role) {
        case 1:
          ask_artist();
          break;
        case 2:
          ask_coder();
          break;
        case 3:
          ask_musician();
          break;
        case 4:
          ask_writer();
          break;
        default:
          ask_courier();
          break;
      }
      ask_references();
    }
  }

  fx_.shape_cursor(13, 14);
  con_.gotoxy(1, 25);
}

void Program::run_position_menu() {
  // Needed before the first pass, since the menu and the interview form both print it.
  s_.version_text = "1.0";
  opening_show();

  while (!s_.quit_requested) run_menu_pass();

  fx_.fade_out(10);
  con_.clrscr();
  fx_.fade_in(0);
  fx_.glow_text(pc::ShortString(255, credits_line), 1, 1, 50);
}

}  // namespace memberapp
