// The nine screen images keep the places that the program writes into and
// the texts, fields and free areas it relies on, in their attributes.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "memberapp/member_screens.h"
#include "pc/cp437.h"
#include "pc/text_page.h"

namespace membertest {
namespace {

using pc::TextScreen;

// Columns and rows count from 1 to 80 and from 1 to 25, here and in the helpers below.
std::uint8_t ch(const TextScreen& s, int x, int y) {
  return pc::ConstTextPage(s).char_at(x, y);
}
std::uint8_t at(const TextScreen& s, int x, int y) {
  return pc::ConstTextPage(s).attr_at(x, y);
}

// n counts cells, not bytes: the UTF-8 result is longer than n when a cell holds a character
// outside ASCII.
std::string text(const TextScreen& s, int x, int y, int n) {
  return pc::cp437::to_utf8(pc::ConstTextPage(s).chars(x, y, n));
}

// The text at (x, y) in one attribute.
void expect_text(const TextScreen& s, int x, int y, const std::string& utf8, std::uint8_t attr) {
  // The CP437 form has one byte per cell, so its size is the width on the screen; "D ∙ " is six
  // bytes in UTF-8 but covers four cells.
  const std::string cp = *pc::cp437::from_utf8(utf8);
  EXPECT_EQ(text(s, x, y, static_cast<int>(cp.size())), utf8) << "at " << x << "," << y;
  // Blanks within the text are held to the attribute too, so a wrong colour under a space also
  // fails.
  for (std::size_t i = 0; i < cp.size(); ++i)
    EXPECT_EQ(at(s, x + static_cast<int>(i), y), attr) << utf8 << " at " << x + i << "," << y;
}

// Pieces of one row, each in its attribute, one after another from x.
void expect_pieces(const TextScreen& s, int x, int y,
                   std::initializer_list<std::pair<const char*, std::uint8_t>> pieces) {
  for (const auto& [t, a] : pieces) {
    expect_text(s, x, y, t, a);
    // Moves on by cells, not UTF-8 bytes. In the help line "Alt " starts at column 6, "D ∙ " at 10
    // and "delete String" at 14.
    x += static_cast<int>(pc::cp437::from_utf8(t)->size());
  }
}

void expect_blank(const TextScreen& s, int x1, int y1, int x2, int y2, const char* what) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) {
      EXPECT_EQ(ch(s, x, y), ' ') << what << " at " << x << "," << y;
      // The mask keeps the three background bits: 0x07 passes as black, while 0x70 fails because a
      // space on light grey still shows as a block. The foreground is left open, as a space
      // doesn't show it.
      EXPECT_EQ(at(s, x, y) & 0x70, 0) << what << " at " << x << "," << y;
    }
}

// Every non-blank cell inside the area uses one of the attributes, and
// every cell outside it is blank.
void expect_art(const TextScreen& s, int x1, int y1, int x2, int y2, std::set<int> attrs,
                const char* what) {
  for (int y = 1; y <= 25; ++y)
    for (int x = 1; x <= 80; ++x) {
      const bool inside = x >= x1 && x <= x2 && y >= y1 && y <= y2;
      if (!inside) {
        // Only the character is compared out here; the attributes of blank cells, inside or
        // outside the area, are not checked.
        EXPECT_EQ(ch(s, x, y), ' ') << what << " outside its area at " << x << "," << y;
      } else if (ch(s, x, y) != ' ') {
        EXPECT_TRUE(attrs.count(at(s, x, y)))
            << what << ": attribute " << int(at(s, x, y)) << " at " << x << "," << y;
      }
    }
}

// The brackets add two cells, so a capacity of 2 gives "[..]", four cells wide.
std::string field(int capacity) {
  return "[" + std::string(capacity, '.') + "]";
}

TEST(MemberScreenImages, OpeningPicturesAndTitleKeepToTheirAreas) {
  // Each foreground colour on black except 0, which would be invisible black on black. An
  // attribute with a background or the high bit set is not in the set and fails.
  const std::set<int> any = [] {
    std::set<int> a;
    for (int i = 1; i < 16; ++i) a.insert(i);
    return a;
  }();
  expect_art(memberapp::opening_screen_1, 1, 1, 80, 21, {3, 4, 12, 15, 8}, "opening 1");
  expect_art(memberapp::opening_screen_2, 1, 1, 80, 24, any, "opening 2");
  expect_art(memberapp::opening_screen_3, 1, 1, 80, 24, any, "opening 3");
  expect_art(memberapp::opening_screen_4, 1, 4, 80, 24, any, "opening 4");
  expect_art(memberapp::title_screen, 13, 5, 72, 21, {15, 1, 9, 7, 8}, "title");
}

TEST(MemberScreenImages, InterviewForm) {
  const TextScreen& s = memberapp::interview_screen;
  // x is the column of the field's first dot, where typing starts, not that of its bracket or
  // label. The capacities follow the same order and values as form_capacity in member_run.h, so a
  // change to one needs the other.
  struct Field {
    const char* label;
    int x, y, capacity;
  } fields[] = {
      {"Handle:", 14, 4, 17},    {"Age", 36, 4, 2},           {"Real Name:", 17, 5, 21},
      {"Handle Abr.", 18, 6, 2}, {"Zip:", 27, 6, 11},         {"City/State:", 17, 7, 21},
      {"Address", 14, 8, 24},    {"Voice #:", 17, 9, 16},     {"Data #:", 17, 10, 16},
      {"Afils:", 13, 11, 24},    {"Past Afils:", 18, 12, 19}, {"", 7, 14, 30},
      {"", 7, 15, 30},           {"BBS name:", 16, 16, 21},   {"#:", 9, 17, 16},
      {"BBS Afils", 16, 18, 21}, {"Modem speed:", 19, 19, 7},
  };
  for (const Field& f : fields) {
    // Steps back over the bracket and the label: "Handle:" has 7 characters and its field is at
    // 14, so the label starts at 6 and the bracket stands at 13. The size is in bytes, which
    // equals cells only because these labels are ASCII. An empty label leaves just the bracketed
    // field.
    const int label_x = f.x - 1 - static_cast<int>(std::string(f.label).size());
    expect_text(s, label_x, f.y, f.label + field(f.capacity), 8);
  }
  expect_text(s, 6, 13, "what will you contribute to QOR?", 8);
  // The role panel is written over rows 14 to 19 from column 47, and screens_test.cpp reads it up
  // to column 77, so the image has to leave this area free.
  for (int y = 14; y <= 19; ++y)
    for (int x = 45; x <= 77; ++x)
      if (!(y == 14 && (x == 70 || x == 75))) {
        EXPECT_EQ(ch(s, x, y), ' ') << x << "," << y;
      }
  // The loop above skips these two cells, so their presence is checked separately.
  EXPECT_NE(ch(s, 70, 14), ' ');
  EXPECT_NE(ch(s, 75, 14), ' ');
  // The frame piece beside the role panel keeps to columns 39 to 46 of rows
  // 13 to 20: right of it only the two ornaments.
  for (int y = 13; y <= 20; ++y) {
    EXPECT_NE(ch(s, 40, y), ' ') << "the piece's side at 40," << y;
    for (int x = 47; x <= 80; ++x)
      if (!(y == 14 && (x == 70 || x == 75))) {
        EXPECT_EQ(ch(s, x, y), ' ') << "right of the frame piece at " << x << "," << y;
      }
  }
  // The upper right art ends in column 75.
  expect_blank(s, 76, 1, 80, 12, "right of the upper art");
  // The whole image keeps to blue, light grey, dark grey, light blue and white on black.
  for (int y = 1; y <= 25; ++y)
    for (int x = 1; x <= 80; ++x) {
      const int a = at(s, x, y);
      if (ch(s, x, y) != ' ') {
        EXPECT_TRUE(a == 1 || a == 7 || a == 8 || a == 9 || a == 15) << x << "," << y;
      }
    }
}

void expect_help_and_bar(const TextScreen& s) {
  expect_pieces(s, 6, 23,
                {{"Alt ", 7},
                 {"D ∙ ", 15},
                 {"delete String  ", 8},
                 {"Home", 15},
                 {"&", 7},
                 {"End ∙ ", 15},
                 {"go to start and bottom of String", 8}});
  for (int x = 1; x <= 80; ++x) {
    // The two gaps are exactly as wide as the words checked below: "QOR app" fills 5 to 11 and
    // "Coded By Brume!" fills 17 to 31. The bar has to run unbroken elsewhere, including columns
    // 35 to 40, where the running form shows its version tag.
    const bool words = (x >= 5 && x <= 11) || (x >= 17 && x <= 31);
    if (!words) {
      EXPECT_EQ(text(s, x, 25, 1), "▄") << x;
      EXPECT_EQ(at(s, x, 25), 8) << x;
    }
  }
  expect_pieces(s, 5, 25, {{"QOR", 7}, {" app", 8}});
  expect_pieces(s, 17, 25, {{"Coded By ", 8}, {"Brume", 7}, {"!", 8}});
}

TEST(MemberScreenImages, InterviewAndReferencesShareHelpLineAndBar) {
  expect_help_and_bar(memberapp::interview_screen);
  expect_help_and_bar(memberapp::references_screen);
}

TEST(MemberScreenImages, ReferencesPage) {
  const TextScreen& s = memberapp::references_screen;
  expect_text(s, 11, 4, "Now you get to say some stuff to all the QOR Senior", 8);
  expect_text(s, 8, 5, "staff members. Let us know info about you that was left out", 8);
  expect_text(s, 8, 6, "of the app or just Kiss up as much as you can. Tell us why", 8);
  expect_text(s, 8, 7, "we should let you in the group and let us know why you want", 8);
  expect_text(s, 8, 8, "to be in.", 8);
  // Nine rows for the nine references, with brackets in columns 7 and 68 around 60 dots;
  // full_answers fills each to that same width.
  for (int y = 10; y <= 18; ++y) expect_text(s, 7, y, field(60), 8);
}

TEST(MemberScreenImages, MenuScreen) {
  const TextScreen& s = memberapp::menu_screen;
  // Wider than the 25 cells an entry rests in, columns 26 to 50, so no leftover of the image
  // stands beside it.
  expect_blank(s, 20, 20, 54, 20, "the entry's place");
  for (int y = 18; y <= 22; ++y) {
    // The box's sides stand in columns 19 and 60 on all five rows, with the entry on the middle
    // one.
    EXPECT_NE(ch(s, 19, y), ' ') << y;
    EXPECT_NE(ch(s, 60, y), ' ') << y;
    for (int x = 19; x <= 60; ++x)
      if (ch(s, x, y) != ' ') {
        EXPECT_EQ(at(s, x, y), 8) << "the box at " << x << "," << y;
      }
  }
  // The logo keeps to its columns; the rows beside the box are blank.
  expect_blank(s, 1, 1, 80, 1, "above the logo");
  expect_blank(s, 1, 2, 9, 22, "left of the logo and the box");
  expect_blank(s, 69, 2, 80, 22, "right of the logo and the box");
  expect_blank(s, 10, 18, 18, 22, "left of the box");
  expect_blank(s, 61, 18, 68, 22, "right of the box");
  expect_pieces(s, 22, 23,
                {{"Press ", 8}, {"Up ", 7}, {"or ", 8}, {"Down ", 7}, {"arrows to select!", 8}});
  // Only the colour is fixed here; the characters may be anything.
  for (int x = 1; x <= 10; ++x) EXPECT_EQ(at(s, x, 24), 8);
  // The pieces add up to 38 cells from column 36, so "QOR app v" ends in 73 and the version number
  // follows at 74, the place that has to be blank below.
  expect_pieces(s, 36, 25,
                {{"Artist", 15},
                 {":", 8},
                 {"Brume", 7},
                 {"  ", 8},
                 {"Coder", 15},
                 {":", 8},
                 {"Brume", 7},
                 {"    ", 8},
                 {"QOR app v", 15}});
  expect_blank(s, 74, 25, 80, 25, "the version's place");
  // Values from 0x71 on are colours on a light grey background, which the logo may use besides
  // plain ones on black.
  const std::set<int> logo = {15, 8, 7, 12, 6, 0x71, 0x78, 0x7C, 0x7F};
  for (int y = 2; y <= 17; ++y)
    for (int x = 10; x <= 68; ++x)
      if (ch(s, x, y) != ' ') {
        EXPECT_TRUE(logo.count(at(s, x, y))) << x << "," << y;
      }
}

TEST(MemberScreenImages, HandOffScreen) {
  const TextScreen& s = memberapp::handoff_screen;
  expect_text(s, 9, 4, "Please u/l you QOR app along with about 5 of your latest work", 8);
  // Rows 4 to 6 in dark grey, the board, number, password and address too.
  for (int y = 4; y <= 6; ++y)
    for (int x = 9; x <= 76; ++x)
      if (ch(s, x, y) != ' ') {
        EXPECT_EQ(at(s, x, y), 8) << x << "," << y;
      }
  const char* labels[3] = {"Gathering user input", "Creating file", "Saving file"};
  for (int i = 0; i < 3; ++i) {
    const int y = 12 + i;
    expect_text(s, 5, y, labels[i], 15);
    // Columns 27 and 33 are the sides of a small box on each label's row. The five cells between
    // them have to be blank, because the program puts its mark in the middle one, column 30.
    EXPECT_NE(ch(s, 27, y), ' ');
    EXPECT_NE(ch(s, 33, y), ' ');
    EXPECT_EQ(at(s, 27, y), 8);
    EXPECT_EQ(at(s, 33, y), 8);
    expect_blank(s, 28, y, 32, y, "a box's inside");
  }
  EXPECT_NE(ch(s, 27, 11), ' ');
  EXPECT_NE(ch(s, 33, 11), ' ');
  int lower_halves = 0;
  for (int x = 1; x <= 33; ++x) {
    EXPECT_NE(ch(s, x, 15), ' ') << x;
    // A true comparison adds 1, so this counts the lower half blocks (0xDC) in the table's bottom
    // edge. At least 25 of the 33 cells must be such blocks, which leaves up to eight for other
    // characters.
    lower_halves += ch(s, x, 15) == 0xDC;
  }
  EXPECT_GE(lower_halves, 25);
  // The prompt appears in row 25 of this area while the program runs, so the image must leave it
  // empty.
  expect_blank(s, 1, 16, 80, 25, "under the table");
}

}  // namespace
}  // namespace membertest
