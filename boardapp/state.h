// The program-wide state of the board application program: the answers of
// the interview, the menu's variables, the music settings.  It lives for the
// whole run; nothing of it is allocated while the program runs.
#pragma once

#include <array>
#include <cstdint>

#include "pc/short_string.h"
#include "pc/types.h"

namespace boardapp {

// The thirty answers that go into the board application file, in the order
// the form asks them.
struct BoardAnswers {
  pc::ShortString handle, abbreviation, real_name, age, voice_phone, city_state, zip;
  pc::ShortString bbs_name, bbs_age, bbs_number, bbs_nup, megs_online, user_count, ld_percent,
      calls_per_day, posts_per_day, board_hours, modem, board_software, poll_days, board_theme,
      affiliation;
  std::array<pc::ShortString, 4> board_refs;
  std::array<pc::ShortString, 4> user_refs;
};

struct State {
  // Start-up and music.
  std::uint16_t sound_device = 0;
  std::uint16_t play_status = 0;
  pc::ShortString tune_name{255};

  // The step delay handed to rise_in, and the text of the shimmering prompts.
  std::uint16_t roll_delay = 0;
  pc::ShortString prompt_text{255};

  // The interview.
  BoardAnswers board_answers;
  // The premade account page: shown while typed, kept nowhere else.
  pc::ShortString account_handle, account_password, account_nup;

  // The menu.
  std::array<pc::ShortString, 2> menu_entries{pc::ShortString(19), pc::ShortString(19)};
  std::uint8_t current_entry = 1;
  std::uint8_t previous_entry = 1;
  std::uint8_t selected_entry = 0;
  pc::KeyCode last_key = 0;
  bool menu_done = false;
  bool quit_requested = false;
};

}  // namespace boardapp
