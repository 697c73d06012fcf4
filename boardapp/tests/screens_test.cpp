// The eight screen images: every fixed text at its place and colour, the
// fields' brackets, the blank rows, and the account page's art continuing
// the references page's.
#include <gtest/gtest.h>

#include <string>

#include "bbs_settings.h"
#include "boardapp/board_fileart.h"
#include "boardapp/board_screens.h"
#include "pc/cp437.h"
#include "pc/text_page.h"

namespace {

using pc::TextScreen;

// Columns and rows count from 1, with the column first. The result is a raw code page 437 byte, so
// callers compare it with codes such as 0xC4 and not with UTF-8 text.
std::uint8_t ch(const TextScreen& s, int col, int row) {
  return pc::ConstTextPage(s).char_at(col, row);
}
// This is the whole attribute byte: foreground in the low four bits, background and blink above
// them. Expecting 8 therefore demands dark grey on black without blink, not just the right
// foreground.
std::uint8_t at(const TextScreen& s, int col, int row) {
  return pc::ConstTextPage(s).attr_at(col, row);
}
// Yields one byte per cell, so n is both the number of cells read and the length of the result.
std::string text(const TextScreen& s, int col, int row, std::size_t n) {
  return pc::ConstTextPage(s).chars(col, row, static_cast<int>(n));
}
// Box-drawing characters take three bytes in UTF-8 but one cell on the screen. Converting first
// makes size() equal the cell count, which the position arithmetic and the comparisons depend on.
std::string cp(std::string_view utf8) {
  return pc::cp437::from_utf8(utf8).value();
}

// One run of cells expected on a single row, starting at col. The image is only pointed to, and
// the name serves the failure trace alone.
struct Text {
  const TextScreen* screen;
  const char* name;
  int col, row;
  std::string cp437;
  int attr;  // -1: the characters only
};

// The table covers texts of one colour, or of unchecked colour; the loops after it handle the
// reference numbers and the many-coloured hand-off title. Spellings such as "Mutitasker" and
// "acount" must match the images letter for letter, so correcting one here alone makes the test
// fail.
TEST(BoardScreens, TextsStandAtTheirPlaces) {
  using namespace boardapp;
  // Copied into std::string so that they can be joined with + to the converted pieces. Whatever
  // follows a setting in an expected line starts right after it, so a setting of another length
  // shifts the rest of that line.
  const std::string short_name(settings::board_artist_board_short);
  const std::string artist_phone(settings::board_artist_board_phone);
  // A line that changes colour is split into entries that meet exactly: the 34 characters from
  // column 34 of the start screen's row 13 end at column 67, and the light grey word takes over at
  // 68.
  const std::vector<Text> texts = {
      {&start_image, "start", 34, 13, "If you are running some kind of a ", 8},
      {&start_image, "start", 68, 13, "Mutitasker", 7},
      {&start_image, "start", 32, 14, "like DV, then you need to run the P command for", 8},
      {&start_image, "start", 32, 15, "no sound.", 8},
      {&start_image, "start", 73, 23, "Brume", 8},
      {&start_image, "start", 1, 25,
       cp("Brume ──CODED BY Brume──ART 100% by Brume───VeXO APP v1.0───") + short_name + "/" +
           artist_phone + cp("────"),
       8},
      {&start_image, "start", 1, 19, cp("·····························"), -1},
      {&intro_image, "intro", 57, 4, "THiS is a net that", 8},
      {&intro_image, "intro", 57, 5, "is from " + std::string(settings::board_hq_town_area), 8},
      {&intro_image, "intro", 57, 6, "WHQ: " + std::string(settings::board_whq_name), 8},
      {&intro_image, "intro", 61, 7, "SYS: Brume", 8},
      {&intro_image, "intro", 64, 8, std::string(settings::board_whq_phone), 8},
      {&intro_image, "intro", 40, 9, "Brume", 8},
      {&intro_image, "intro", 5, 15,
       "VN(VeXOnet) are always looking for new BOARDS to run our net. We hope to", 8},
      {&intro_image, "intro", 5, 16,
       "get this net big and you can always help by applying! So feel free to", 8},
      {&intro_image, "intro", 5, 17, "apply and we will get back with to soon. Thanx for applying!",
       8},
      {&menu_image, "menu", 1, 3, "ART:", 8},
      {&menu_image, "menu", 2, 4, "Brume", 7},
      {&menu_image, "menu", 1, 5, "Coder:", 8},
      {&menu_image, "menu", 2, 6, "Brume", 7},
      {&menu_image, "menu", 5, 15, "Press ", 8},
      {&menu_image, "menu", 11, 15, "SpaceBar", 15},
      {&menu_image, "menu", 19, 15, " to pick", 8},
      {&menu_image, "menu", 8, 24, std::string(73, '\xDF'), -1},
      {&menu_image, "menu", 8, 25,
       cp("─ VN∙APP── v1.o ── fully coded by Brume ── If you need ansi call ") + short_name +
           cp("! ────"),
       8},
      {&form_image, "form", 22, 4, "PERSONAL INFORMATION", 15},
      {&form_image, "form", 23, 9, "BOARD INFORMATION", 15},
      {&form_image, "form", 12, 19, "Are you afilliated with any government/law", -1},
      {&form_image, "form", 1, 25, "Brume", 8},
      {&refs_image, "refs", 18, 5, "Board Refs/Top Board you call", 15},
      {&refs_image, "refs", 18, 11, "Top user Refs/Someone you know", 15},
      {&account_image, "account", 25, 1, "Misc Board info", 15},
      {&account_image, "account", 15, 2, "You need to make VeXONET a premade acount", 8},
      {&account_image, "account", 13, 3, "So we can logon a get in touch with you.", 8},
      {&account_image, "account", 15, 5, "For the future we want to know the NUP", 8},
      {&account_image, "account", 13, 4, "Handle:", 7},
      {&account_image, "account", 36, 4, "Pasword:", 7},
      {&account_image, "account", 17, 6, "NUP:", 7},
      {&handoff_image, "handoff", 1, 1,
       cp("─── VeXONETapp v1.0 ─ Coded By: Brume ─ Art Fully By: Brume ─ Music:") +
           std::string(settings::board_musician_handle) + cp(" ───"),
       -1},
      {&handoff_image, "handoff", 76, 8, "Brume", 8},
      {&handoff_image, "handoff", 22, 12, "Please upload your APP to", 8},
      {&handoff_image, "handoff", 6, 13,
       cp("───") + std::string(settings::board_upload_name) + cp("∙") +
           std::string(settings::board_upload_phone) + cp("∙δ:") +
           std::string(settings::board_upload_sysop) +
           "Co:" + std::string(settings::board_upload_cosysop) + cp("∙Nup:") +
           std::string(settings::board_upload_nup) + cp("───"),
       -1},
      {&closing_image, "closing", 52, 1, "Hello! if you like the ansi", 8},
      {&closing_image, "closing", 51, 2, "in this app and you run a", 8},
      {&closing_image, "closing", 51, 3, "group, or would like me to", 8},
      {&closing_image, "closing", 51, 4, "make you some please contact", 8},
      {&closing_image, "closing", 51, 5, "me at the number bellow, I'm", 8},
      {&closing_image, "closing", 51, 6, "looking for AFILS and would", 8},
      {&closing_image, "closing", 51, 7, "Probably glady join your group", 8},
      {&closing_image, "closing", 51, 8, "or make ansi for you if you", 8},
      {&closing_image, "closing", 51, 9, "need some..", 8},
      {&closing_image, "closing", 65, 9, std::string(settings::board_artist_initials), 8},
      {&closing_image, "closing", 41, 8, "Brume", 8},
      {&closing_image, "closing", 1, 10,
       cp("Coded by Brume─VeXO APP v1.0───") + short_name + "/" + artist_phone + cp("─"), 8},
  };
  for (const Text& t : texts) {
    SCOPED_TRACE(std::string(t.name) + " " + std::to_string(t.col) + "," + std::to_string(t.row));
    // Only as many cells as the expected text has are read, so whatever stands after it on the row
    // goes unchecked here.
    EXPECT_EQ(text(*t.screen, t.col, t.row, t.cp437.size()), t.cp437);
    // Entries with -1 stop here, which lets a text be checked where its cells don't share one
    // colour, as in the hand-off title.
    if (t.attr < 0) continue;
    // Spaces inside the text are checked too, so the colour has to run unbroken from the first
    // cell to the last.
    for (std::size_t i = 0; i < t.cp437.size(); ++i)
      EXPECT_EQ(at(*t.screen, t.col + i, t.row), t.attr) << i;
  }
  // The two lists sit under their headings in rows 5 and 11: n = 1 gives rows 6 and 12, n = 4
  // gives rows 9 and 15.
  for (int n = 1; n <= 4; ++n) {
    EXPECT_EQ(text(refs_image, 14, 5 + n, 2), std::to_string(n) + ".");
    EXPECT_EQ(text(refs_image, 14, 11 + n, 2), std::to_string(n) + ".");
    for (int c = 14; c <= 15; ++c) {
      EXPECT_EQ(at(refs_image, c, 5 + n), 15);
      EXPECT_EQ(at(refs_image, c, 11 + n), 15);
    }
  }
  // The hand-off title line: its rules in cyan and light cyan, its text dark grey.
  for (int c = 1; c <= 80; ++c) {
    SCOPED_TRACE(c);
    const std::uint8_t cell = ch(handoff_image, c, 1), attr = at(handoff_image, c, 1);
    // 0xC4 is the horizontal line character of code page 437. Blank cells fall through both
    // branches, so their attribute is left open.
    if (cell == 0xC4) {
      EXPECT_TRUE(attr == 3 || attr == 11);
    } else if (cell != ' ') {
      EXPECT_EQ(attr, 8);
    }
  }
}

// Each field of the form and the account page lies between "[" and "]" in
// dark grey (the percentage field: "%]"), with its label right before it.
TEST(BoardScreens, FieldsStandBetweenTheirBrackets) {
  // Here col is the first cell to type in and width the number of cells, so the closing bracket
  // belongs at col + width. HANDLE has col 20 and width 18: its label fills columns 12 to 19 and
  // its bracket stands at 38.
  struct Field {
    const TextScreen* screen;
    // Where two fields share a row, the second label begins with the bracket that closes the
    // first. "]Abbreviation:[" has 15 characters and ends before column 53, so it starts at 38,
    // just where the HANDLE field closes.
    const char* label;
    int col, row, width;
  };
  using namespace boardapp;
  const std::vector<Field> fields = {
      {&form_image, "HANDLE:[", 20, 5, 18},
      {&form_image, "]Abbreviation:[", 53, 5, 2},
      {&form_image, "Real Name:[", 24, 6, 22},
      {&form_image, "]AGE:[", 52, 6, 2},
      {&form_image, "Voice Phone Number:[", 33, 7, 13},
      {&form_image, "City/State:[", 24, 8, 17},
      {&form_image, "]Zip:[", 47, 8, 9},
      {&form_image, "BBS Name:[", 22, 10, 16},
      {&form_image, "] BBS age:[", 49, 10, 7},
      {&form_image, "BBS Number:[", 24, 11, 12},
      {&form_image, "] BBS NUP:[", 47, 11, 9},
      {&form_image, "Megs O/l:[", 22, 12, 5},
      {&form_image, "] Number of USERS:[", 46, 12, 4},
      {&form_image, "What % of users are LD[", 35, 13, 3},
      {&form_image, "%] Calls a day:[", 54, 13, 2},
      {&form_image, "Posts a DAY:[", 25, 14, 7},
      {&form_image, "] Board Hours:[", 47, 14, 9},
      {&form_image, "Modem/Brand/Speed:[", 31, 15, 22},
      {&form_image, "Board Software:[", 28, 16, 25},
      {&form_image, "Days a week you will poll:[", 39, 17, 1},
      {&form_image, "Mainly ART, WAREz, H/P, MSG or all?[", 48, 18, 8},
      {&form_image, "agency or Software company?:[", 41, 20, 13},
      {&account_image, "Handle:[", 21, 4, 14},
      {&account_image, "]Pasword:[", 45, 4, 10},
      {&account_image, "NUP:[", 22, 6, 21},
  };
  for (const Field& f : fields) {
    SCOPED_TRACE(f.label);
    const std::string label(f.label);
    // The label is read backwards from the field, so it has to be shorter than col, or the read
    // would start left of column 1.
    EXPECT_EQ(text(*f.screen, f.col - label.size(), f.row, label.size()), label);
    EXPECT_EQ(at(*f.screen, f.col - 1, f.row), 8);
    // The images hold plain spaces here; the filler seen while a field is edited is not part of
    // them.
    for (int c = f.col; c < f.col + f.width; ++c) EXPECT_EQ(ch(*f.screen, c, f.row), ' ');
    // The percentage field is recognised by its position alone, so moving it in the table means
    // changing this test as well.
    const bool percent = f.col == 35 && f.row == 13;
    EXPECT_EQ(text(*f.screen, f.col + f.width, f.row, percent ? 2 : 1), percent ? "%]" : "]");
    // For the percentage field the extra 1 steps over the "%": 35 + 3 is column 38, and the
    // bracket whose colour is checked stands at 39.
    EXPECT_EQ(at(*f.screen, f.col + f.width + (percent ? 1 : 0), f.row), 8);
  }
  // A form label shades from white through light grey to dark grey.
  EXPECT_EQ(at(form_image, 12, 5), 15);
  // The label starts at column 12, so column 16 is the L of HANDLE and column 18 its colon.
  EXPECT_EQ(at(form_image, 16, 5), 7);
  EXPECT_EQ(at(form_image, 18, 5), 8);
  // The references' fields: 37 blank cells from column 16.
  for (int row : {6, 7, 8, 9, 12, 13, 14, 15})
    for (int c = 16; c < 53; ++c) EXPECT_EQ(ch(refs_image, c, row), ' ') << c << "," << row;
}

TEST(BoardScreens, RowsOutOfUseAreBlank) {
  using namespace boardapp;
  struct Blank {
    const TextScreen* screen;
    // Blank from this row down to row 25. The account page starts at 16 because only its first 15
    // rows are shown, over rows 11 to 25 of the references page.
    int first_row;
    std::uint8_t attr;
  };
  for (const Blank& b : {Blank{&intro_image, 23, 15}, Blank{&handoff_image, 14, 7},
                         Blank{&closing_image, 11, 15}, Blank{&account_image, 16, 15}})
    for (int row = b.first_row; row <= 25; ++row)
      for (int c = 1; c <= 80; ++c) {
        // ASSERT ends the test at the first wrong cell; a shifted image would otherwise report
        // hundreds of them.
        ASSERT_EQ(ch(*b.screen, c, row), ' ') << c << "," << row;
        ASSERT_EQ(at(*b.screen, c, row), b.attr) << c << "," << row;
      }
  // The menu's entries go on a blank area.
  for (int row = 16; row <= 18; ++row)
    for (int c = 5; c <= 25; ++c) EXPECT_EQ(ch(menu_image, c, row), ' ');
}

// With the references page's top ten rows above it, the account page shows
// one unbroken frame: its art is that of the references page's rows 11..25.
TEST(BoardScreens, AccountArtContinuesTheReferencesPage) {
  using namespace boardapp;
  for (int row = 1; row <= 15; ++row)
    for (int c = 1; c <= 80; ++c) {
      // The two pages carry different words and fields inside this rectangle, so only the art
      // around it can be compared. From row 7 on, the full width counts.
      const bool text_area = row <= 6 && c >= 12 && c <= 56;
      if (text_area) continue;
      ASSERT_EQ(ch(account_image, c, row), ch(refs_image, c, row + 10)) << c << "," << row;
      ASSERT_EQ(at(account_image, c, row), at(refs_image, c, row + 10)) << c << "," << row;
    }
}

// The form and the references page share the head art: its first row is the
// file's 32-character head line, its next two rows run on to the right edge.
TEST(BoardScreens, FormAndReferencesShareTheHeadArt) {
  using namespace boardapp;
  // A copy is padded from 32 to 80 characters, which leaves the shared art unchanged and makes the
  // comparison also require that the remaining 48 cells are blank.
  std::string first_row = fileart::head_block_first[0];
  first_row.resize(80, ' ');
  EXPECT_EQ(text(form_image, 1, 1, 80), first_row);
  for (int row = 2; row <= 3; ++row) {
    // The file's lines are 60 characters wide, so only columns 1 to 60 are compared. Screen row 2
    // is index 1 of the block.
    EXPECT_EQ(text(form_image, 1, row, 60), fileart::head_block_first[row - 1]) << row;
    EXPECT_NE(ch(form_image, 80, row), ' ') << row;
  }
  // Comparing characters and colours with the form carries the checks above over to the references
  // page.
  for (int row = 1; row <= 3; ++row)
    for (int c = 1; c <= 80; ++c) {
      ASSERT_EQ(ch(refs_image, c, row), ch(form_image, c, row)) << c << "," << row;
      ASSERT_EQ(at(refs_image, c, row), at(form_image, c, row)) << c << "," << row;
    }
}

}  // namespace
