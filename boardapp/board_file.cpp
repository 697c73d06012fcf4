// The board application file: the abbreviation typed and "-VEXO.app" in the
// current directory, 61 CP437 lines ended by CR LF: the personal, board and
// references sections, each framed by the file art.  Every create, write and
// close goes through the run-time output check, which ends the program on a
// failure.  The account page's answers never reach the file.
#include <string>
#include <string_view>
#include <vector>

#include "boardapp/board_fileart.h"
#include "boardapp/program.h"

namespace boardapp {
namespace {

// CP437: FE black square, F9 bullet, DB full block.
#define SQ "\xFE"

constexpr std::string_view personal_title =
    "  \xDB            Personal  info                           \xF9\xFE\xDB\xDB";
constexpr std::string_view refs_title =
    "  \xDB             Top board Refs/Boards they call         \xF9\xFE\xDB\xDB";

}  // namespace

void Program::write_board_file() {
  const BoardAnswers& a = s_.board_answers;
  pc::TextFile file;
  auto put = [&](std::string_view text) { dos_.write(file, text); };
  auto line = [&](std::string_view text = {}) { dos_.writeln(file, text); };
  auto piece = [&](const std::vector<std::string>& lines) {
    for (const std::string& l : lines) line(l);
  };

  pc::ShortString name(13, a.abbreviation.view());
  name.append("-VEXO.app");
  dos_.create(file, name.view());

  piece(fileart::head_block_first);
  line(personal_title);
  piece(fileart::personal_head_closing);
  put("     " SQ "Handle: ");
  put(a.handle.view());
  put("   " SQ " Abreviation: ");
  put(a.abbreviation.view());
  line();
  line();
  put("     " SQ "RealName: ");
  put(a.real_name.view());
  put("    " SQ "AGE: ");
  put(a.age.view());
  line();
  put("     " SQ "Voice Num: ");
  line(a.voice_phone.view());
  line();
  put("       " SQ "Address: ");
  put(a.city_state.view());
  put("       " SQ "Zip: ");
  put(a.zip.view());
  line();
  piece(fileart::foot_block);

  piece(fileart::head_block_second);
  line("                  Board Info");
  put("       " SQ "BBS Name: ");
  put(a.bbs_name.view());
  put("       " SQ "BBS Number: ");
  put(a.bbs_number.view());
  line();
  put("      " SQ "BBS Age: ");
  put(a.bbs_age.view());
  put("      " SQ "Megs online: ");
  put(a.megs_online.view());
  line();
  put("      " SQ "Number of USERS: ");
  put(a.user_count.view());
  put("   " SQ "% of them are LD: ");
  put(a.ld_percent.view());
  line();
  put("      " SQ "Calls a DAY: ");
  put(a.calls_per_day.view());
  put("   " SQ "Posts a Day: ");
  put(a.posts_per_day.view());
  line();
  put("      " SQ "NUP: ");
  line(a.bbs_nup.view());
  put("      " SQ "Boards hours : ");
  line(a.board_hours.view());
  put("      " SQ "Modem Description: ");
  line(a.modem.view());
  put("      " SQ "Board Software: ");
  line(a.board_software.view());
  put("      " SQ "Days a week their willing to poll: ");
  line(a.poll_days.view());
  put("      " SQ "Theme of their board/WAREZ/ART/H&P/MSG/ALL: ");
  line(a.board_theme.view());
  put("      " SQ "Do they work for any software companies: ");
  line(a.affiliation.view());
  piece(fileart::foot_block);
  line();

  piece(fileart::head_block_first);
  line(refs_title);
  line(" ");
  const char* board_numbers[] = {"     1.", "     2.", "     3.", "     4."};
  for (int i = 0; i < 4; ++i) {
    put(board_numbers[i]);
    line(a.board_refs[i].view());
  }
  line();
  line("               Top user Refs/People they know");
  line();
  const char* user_numbers[] = {"     5.", "     6.", "     7.", "     8."};
  for (int i = 0; i < 4; ++i) {
    put(user_numbers[i]);
    line(a.user_refs[i].view());
  }
  piece(fileart::foot_block);

  dos_.close(file);
}

#undef SQ

}  // namespace boardapp
