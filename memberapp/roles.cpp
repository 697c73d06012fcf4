// The five role questionnaires, one family: six prompt lines in the free
// area at the right of the form (column 47, rows 14 to 19), four fields, and
// two lines of the application file (41 and 42).  They differ only in their
// texts and in the place and width of the third field.
//
// Texts are CP437 bytes; octal escapes stand for \371 "∙", \376 "■",
// \337 "▀" and \335 "▌".
#include "memberapp/program.h"

namespace memberapp {

namespace {

struct Role {
  std::string_view prompts[6];  // rows 14 to 19
  int years_x;                  // the third field, on row 17
  int years_capacity;
  std::string_view labels[4];  // the pieces of file lines 41 and 42
};

constexpr std::string_view field_22 = "[......................]";
constexpr std::string_view how_much = "     how much a month: ";
constexpr std::string_view specializes = "     specializes in:: ";

constexpr Role roles[5] = {
    {{"bigest ansi[...........]", "how much can ya draw a month?", field_22,
      "Years draw'n[.........]", "specialize in?Ascii/Vga/Ansi? ", field_22},
     60,
     9,
     {"      \371bigest ansi: ", how_much, "      \371years draw'n: ", specializes}},
    {{"bigest prog[...........]", "how much can ya code a month?", field_22,
      "Years code'n[.........]", "specialize in?loaders/Apps/etc", field_22},
     60,
     9,
     {"      \371bigest prog: ", how_much, "      \371years code'n: ", specializes}},
    {{"bigest mod?[...........]", "how much can ya make a month?", field_22,
      "Years in music[........]", "specialize in?Mods/Midi/S3m/669", field_22},
     62,
     8,
     {"      \371bigest mod: ", how_much, "      \371years in music: ", specializes}},
    {{"bigest work[...........]", "how much can ya make a month?", field_22,
      "Years write'n[.........]", "specialize in?H\371P/LiTs", field_22},
     61,
     9,
     {"      \371bigest work: ", how_much, "      \371years write'n: ", specializes}},
    {{"bigest bill[...........]", "how much can ya call a month?", field_22,
      "Years courie'n[.........]", "specialize in? Inet or bbs's", field_22},
     62,
     9,
     {"      \371bigest bill: ", how_much, "      \371years courie'n: ", specializes}},
};

}  // namespace

void Program::ask_role(int position) {
  const Role& role = roles[position - 1];
  con_.gotoxy(47, 14);
  con_.set_attr(pc::attr::dark_grey);
  for (int i = 0; i < 6; ++i) {
    con_.gotoxy(47, 14 + i);
    con_.write(role.prompts[i]);
  }

  edit(s_.role_answer_1, 59, 14, 11);
  edit(s_.role_answer_2, 48, 16, 22);
  edit(s_.role_answer_3, role.years_x, 17, role.years_capacity);
  edit(s_.role_answer_4, 48, 19, 22);

  file_write(role.labels[0]);
  file_write(s_.role_answer_1.view());
  file_write(role.labels[1]);
  file_line(s_.role_answer_2.view());
  file_write(role.labels[2]);
  file_write(s_.role_answer_3.view());
  file_write(role.labels[3]);
  file_line(s_.role_answer_4.view());
}

void Program::ask_artist() {
  ask_role(1);
}
void Program::ask_coder() {
  ask_role(2);
}
void Program::ask_musician() {
  ask_role(3);
}
void Program::ask_writer() {
  ask_role(4);
}
void Program::ask_courier() {
  ask_role(5);
}

}  // namespace memberapp
