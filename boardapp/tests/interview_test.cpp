// The interview pages on the screen: the account page risen over the lower
// part of the references page, and the password shown masked.
#include <gtest/gtest.h>

#include "board_testing.h"
#include "boardapp/board_screens.h"
#include "pc/text_page.h"

namespace {

using boardtest::application;
using boardtest::run_board;
using boardtest::to_first_field;
using boardtest::typed;

void put(pc::TextScreen& page, int col, int row, const std::string& cp437, std::uint8_t attr) {
  for (std::size_t i = 0; i < cp437.size(); ++i)
    pc::TextPage(page).put(col + static_cast<int>(i), row, static_cast<std::uint8_t>(cp437[i]),
                           attr);
}

std::string keys_to_account_page(const std::vector<std::string>& refs) {
  std::string keys = to_first_field;
  for (int i = 0; i < 22; ++i) keys += "<Enter> ";
  for (const auto& r : refs) keys += typed(r) + "<Enter> ";
  return keys;
}

// The script ends at the account page's first field: rows 1 to 10 are the
// references page with the four board references in their final look, rows
// 11 to 25 the account page, its first field drawn for editing.
TEST(BoardInterview, AccountPageRisesOverTheReferencesPage) {
  const std::vector<std::string> refs = {
      "The Cold Forge", "Static Harbor", std::string(37, 'x'), "",
      "user one",       "user two",      "user three",         "user four"};
  testkit::Pc pc(keys_to_account_page(refs));
  EXPECT_EQ(run_board(pc), 255);

  pc::TextScreen expected{};
  const pc::ConstTextPage refs_page(boardapp::refs_image), account_page(boardapp::account_image);
  std::copy_n(refs_page.row(1).begin(), 10 * pc::text_row_bytes,
              pc::TextPage(expected).row(1).begin());
  std::copy_n(account_page.row(1).begin(), 15 * pc::text_row_bytes,
              pc::TextPage(expected).row(11).begin());
  for (int i = 0; i < 4; ++i) {
    put(expected, 16, 6 + i, std::string(37, ' '), 8);
    put(expected, 16, 6 + i, refs[i], 7);
  }
  put(expected, 21, 14, std::string(14, '\xB0'), 8);  // the handle field, empty, being edited
  const pc::TextScreen page = pc.text_page();
  const pc::ConstTextPage shown(page), wanted(expected);
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      ASSERT_EQ(shown.char_at(col, row), wanted.char_at(col, row))
          << "char at " << col << "," << row;
      ASSERT_EQ(shown.attr_at(col, row), wanted.attr_at(col, row))
          << "attr at " << col << "," << row;
    }
}

TEST(BoardInterview, ThePasswordShowsAStarForEachCharacter) {
  struct Case {
    const char* after;  // the keys after the password's characters
    std::uint8_t star_attr, rest_char, rest_attr;
    int cursor_column;
  };
  const std::string before = keys_to_account_page(std::vector<std::string>(8)) + typed("Quill") +
                             "<Enter> " + typed("seCret") + " ";
  for (const Case& c : {Case{"", 15, 0xB0, 8, 51},  // while typed
                        Case{"<Left> <Left> <Del> <Enter>", 7, ' ', 8, 0}}) {
    SCOPED_TRACE(c.after);
    testkit::Pc pc(before + c.after);
    EXPECT_EQ(run_board(pc), 255);
    const int stars = c.cursor_column ? 6 : 5;
    for (int col = 45; col < 55; ++col) {
      const bool star = col < 45 + stars;
      EXPECT_EQ(pc.char_at(col, 14), star ? '*' : c.rest_char) << col;
      EXPECT_EQ(pc.attr_at(col, 14), star ? c.star_attr : c.rest_attr) << col;
    }
    EXPECT_EQ(pc.row_text(14, 21, 5), "Quill");
    EXPECT_EQ(pc.screen_text().find("seCret"), std::string::npos);
    if (c.cursor_column) {
      EXPECT_EQ(pc.con().wherex(), c.cursor_column);
    }
  }
}

// Esc in the first field still leads through every field and writes the file.
TEST(BoardInterview, EscEndsAFieldAndTheInterviewGoesOn) {
  std::string keys = to_first_field + typed("Brume") + "<Esc> " + typed("BR") + "<Esc> ";
  for (int i = 2; i < 33; ++i) keys += "<Esc> ";
  testkit::Pc pc(keys + "<Esc>");
  EXPECT_EQ(run_board(pc), 1);
  std::vector<std::string> answers(30);
  answers[0] = "Brume";
  answers[1] = "BR";
  EXPECT_EQ(pc.read_file("BR-VEXO.app"), boardtest::expected_file(answers));
}

}  // namespace
