// The interview form: seventeen questions about the applicant and the
// applicant's board, then the application file is created from the typed
// abbreviation and gets its logo, "Personal Info" and "Board Info" sections
// (lines 1 to 40).  The file stays open for the questionnaire and the
// references.
//
// Texts are CP437 bytes; octal escapes stand for \371 "∙", \376 "■",
// \337 "▀" and \335 "▌".
#include "memberapp/member_fileart.h"
#include "memberapp/member_screens.h"
#include "memberapp/program.h"

namespace memberapp {

namespace {

struct Field {
  pc::ShortString State::*answer;
  int x, y, capacity;
};

// In the order they are asked; each lies on the dots of its bracket on the form.
constexpr Field interview_fields[] = {
    {&State::handle, 14, 4, 17},
    {&State::age, 36, 4, 2},
    {&State::real_name, 17, 5, 21},
    {&State::handle_abbr, 18, 6, 2},
    {&State::zip, 27, 6, 11},
    {&State::city_state, 17, 7, 21},
    {&State::address, 14, 8, 24},
    {&State::voice_number, 17, 9, 16},
    {&State::data_number, 17, 10, 16},
    {&State::afils, 13, 11, 24},
    {&State::past_afils, 18, 12, 19},
    {&State::contribution_1, 7, 14, 30},
    {&State::contribution_2, 7, 15, 30},
    {&State::board_name, 16, 16, 21},
    {&State::board_number, 9, 17, 16},
    {&State::board_afils, 16, 18, 21},
    {&State::modem_speed, 19, 19, 7},
};

}  // namespace

void Program::edit(pc::ShortString& answer, int x, int y, int capacity) {
  fx_.edit_field(answer, x, y, capacity, &s_.skip_fields);
}

void Program::write_piece(const std::vector<std::string>& piece, std::size_t first,
                          std::size_t last) {
  for (std::size_t i = first; i <= last && i < piece.size(); ++i) file_line(piece[i]);
}

void Program::run_interview() {
  con_.show_screen(interview_screen);
  // The version tag over the bottom bar, in the white the menu left set.
  con_.gotoxy(35, 25);
  con_.write(" v");
  con_.write(s_.version_text);
  con_.write(" ");

  for (const Field& f : interview_fields) edit(s_.*f.answer, f.x, f.y, f.capacity);

  s_.app_file_name = s_.handle_abbr.view();
  s_.app_file_name.append("!QOR.app");
  dos_.create(s_.app_file, s_.app_file_name.view());

  write_piece(fileart::logo);

  write_piece(fileart::frame_top);
  file_line(
      "\376 \337\376                     Personal Info                                \335\376");
  write_piece(fileart::side_line);
  file_write("      \371Handle: ");
  file_write(s_.handle.view());
  file_write("   \371Age: ");
  file_line(s_.age.view());
  file_line();
  file_write("      \371Real Name: ");
  file_write(s_.real_name.view());
  file_write("    \371Handle Abv: ");
  file_line(s_.handle_abbr.view());
  file_write("        \371Zip: ");
  file_write(s_.zip.view());
  file_write("       \371City/State: ");
  file_line(s_.city_state.view());
  file_write("      \371Address: ");
  file_line(s_.address.view());
  file_write("      \371Voice #: ");
  file_write(s_.voice_number.view());
  file_write("       \371Data #: ");
  file_line(s_.data_number.view());
  file_write("      \371Afils: ");
  file_write(s_.afils.view());
  file_write("      \371Past Afils: ");
  file_line(s_.past_afils.view());
  file_line(" ");
  file_line("      \371what will you contribute ");
  file_write("     1. ");
  file_write(s_.contribution_1.view());
  file_write("   2. ");
  file_line(s_.contribution_2.view());
  write_piece(fileart::frame_bottom);

  write_piece(fileart::frame_top);
  file_line(
      "\376 \337\376                        Board Info                                \335\376");
  write_piece(fileart::side_line);
  file_write("      \371Board Name: ");
  file_write(s_.board_name.view());
  file_write("    #: ");
  file_line(s_.board_number.view());
  file_write("      \371Board Afils: ");
  file_write(s_.board_afils.view());
  file_write("    Modem speed: ");
  file_line(s_.modem_speed.view());
  write_piece(fileart::frame_bottom);
}

}  // namespace memberapp
