// The board interview: the personal and board information form, the
// references page, the premade account page risen over the lower part of
// the references, then the hand-off screen and its prompt; the file is
// written once the prompt has ended.
#include "boardapp/board_screens.h"
#include "boardapp/program.h"

namespace boardapp {

void Program::run_board_interview() {
  BoardAnswers& a = s_.board_answers;

  fx_.roll_away(0);
  s_.roll_delay = 8;
  fx_.rise_in(form_image, 25, s_.roll_delay);
  fx_.edit_field(a.handle, 20, 5, 18);
  fx_.edit_field(a.abbreviation, 53, 5, 2);
  fx_.edit_field(a.real_name, 24, 6, 22);
  fx_.edit_field(a.age, 52, 6, 2);
  fx_.edit_field(a.voice_phone, 33, 7, 13);
  fx_.edit_field(a.city_state, 24, 8, 17);
  fx_.edit_field(a.zip, 47, 8, 9);
  fx_.edit_field(a.bbs_name, 22, 10, 16);
  fx_.edit_field(a.bbs_age, 49, 10, 7);
  fx_.edit_field(a.bbs_number, 24, 11, 12);
  fx_.edit_field(a.bbs_nup, 47, 11, 9);
  fx_.edit_field(a.megs_online, 22, 12, 5);
  fx_.edit_field(a.user_count, 46, 12, 4);
  fx_.edit_field(a.ld_percent, 35, 13, 3);
  fx_.edit_field(a.calls_per_day, 54, 13, 2);
  fx_.edit_field(a.posts_per_day, 25, 14, 7);
  fx_.edit_field(a.board_hours, 47, 14, 9);
  fx_.edit_field(a.modem, 31, 15, 22);
  fx_.edit_field(a.board_software, 28, 16, 25);
  fx_.edit_field(a.poll_days, 39, 17, 1);
  fx_.edit_field(a.board_theme, 48, 18, 8);
  fx_.edit_field(a.affiliation, 41, 20, 13);

  fx_.roll_away(0);
  s_.roll_delay = 8;
  fx_.rise_in(refs_image, 25, s_.roll_delay);
  for (int i = 0; i < 4; ++i) fx_.edit_field(a.board_refs[i], 16, 6 + i, 37);
  for (int i = 0; i < 4; ++i) fx_.edit_field(a.user_refs[i], 16, 12 + i, 37);

  // The account page rises over the lower fifteen rows only: the top of the
  // references page stays above it as one frame.
  s_.roll_delay = 7;
  fx_.rise_in(account_image, 15, s_.roll_delay);
  fx_.edit_field(s_.account_handle, 21, 14, 14);
  fx_.edit_masked_field(s_.account_password, 45, 14, 10, '*');  // shown as "*"
  fx_.edit_field(s_.account_nup, 22, 16, 21);

  fx_.roll_away(0);
  con_.show_screen(handoff_image);
  s_.prompt_text = "HIT RETURN!";
  // Ends on any key and leaves it waiting: it is the menu's first key.
  fx_.shimmer_prompt(s_.prompt_text, 40, 30, 15);

  write_board_file();
}

}  // namespace boardapp
