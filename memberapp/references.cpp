// The references page and the hand-off screen: nine free lines to the senior
// members become the file's last section (lines 43 to 60) and the file is
// closed; then the hand-off screen tells where to send it, three marks come
// up one after another and the prompt shimmers until Enter.
//
// Texts are CP437 bytes; octal escapes stand for \371 "∙", \376 "■",
// \337 "▀" and \335 "▌".
#include "memberapp/member_fileart.h"
#include "memberapp/member_screens.h"
#include "memberapp/program.h"

namespace memberapp {

void Program::ask_references() {
  fx_.roll_away(2);
  fx_.rise_in(references_screen, 25, 8);

  for (int n = 1; n <= 9; ++n) edit(s_.references[n - 1], 8, 9 + n, 60);

  write_piece(fileart::frame_top);
  file_line(
      "\376 \337\376                        Kissing up to the Seniors!                \335\376");
  write_piece(fileart::side_line);
  write_piece(fileart::frame_bottom, 0, 0);
  for (int n = 1; n <= 9; ++n) {
    file_write("     ");
    const char digit_and_bullet[2] = {static_cast<char>('0' + n), '\371'};
    file_write(std::string_view(digit_and_bullet, 2));
    file_line(s_.references[n - 1].view());
  }
  write_piece(fileart::frame_bottom, 1, 3);
  dos_.close(s_.app_file);

  con_.show_screen(handoff_screen);
  // "Gathering user input", "Creating file", "Saving file": a timed show only.
  con_.gotoxy(30, 12);
  con_.set_attr(pc::attr::light_grey);
  con_.delay(200);
  con_.write(std::uint8_t{0xFE});
  con_.gotoxy(30, 13);
  con_.set_attr(pc::attr::light_grey);
  con_.delay(400);
  con_.write(std::uint8_t{0xFE});
  con_.delay(600);
  con_.gotoxy(30, 14);
  con_.set_attr(pc::attr::light_grey);
  con_.write(std::uint8_t{0xFE});

  fx_.shimmer_prompt(s_.prompt_text, 30, 35, 25);
}

}  // namespace memberapp
