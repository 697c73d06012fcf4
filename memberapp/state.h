// The program-wide state of the member application program: every answer,
// the menu's variables, the application file and the music settings.  It
// lives for the whole run; nothing of it is allocated while the program runs.
#pragma once

#include <array>
#include <cstdint>

#include "pc/dos.h"
#include "pc/short_string.h"
#include "pc/types.h"

namespace memberapp {

struct State {
  // Start-up and music.
  std::uint16_t sound_device = 0;
  std::uint16_t play_status = 0;
  pc::ShortString tune_name{255};

  // Shown on the menu and the interview form; the prompt of the title and hand-off screens.
  pc::ShortString version_text{255};
  pc::ShortString prompt_text{255};

  // The position menu.
  std::array<pc::ShortString, 5> menu_entries{pc::ShortString(27), pc::ShortString(27),
                                              pc::ShortString(27), pc::ShortString(27),
                                              pc::ShortString(27)};
  std::uint8_t current_entry = 1;
  std::uint8_t previous_entry = 1;
  std::uint8_t selected_role = 0;
  pc::KeyCode last_key = 0;  // never reset once the menu has read a key
  bool menu_done = false;
  bool quit_requested = false;

  // The line editor's skip flag: tested before every field, set by nothing.
  bool skip_fields = false;

  // The interview's seventeen answers.
  pc::ShortString handle, age, real_name, handle_abbr, zip, city_state, address, voice_number,
      data_number, afils, past_afils, contribution_1, contribution_2, board_name, board_number,
      board_afils, modem_speed;

  // The chosen position's four answers, shared by the five questionnaires.
  pc::ShortString role_answer_1, role_answer_2, role_answer_3, role_answer_4;

  // The nine lines to the senior members.
  std::array<pc::ShortString, 9> references;

  // The member application file of the application under way.
  pc::ShortString app_file_name{13};
  pc::TextFile app_file;
};

}  // namespace memberapp
