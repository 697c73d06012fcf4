// The constant data that bbs_add_screens, bbs_add_text_art and bbs_settings
// make of the fixtures in tests/data.
#include <gtest/gtest.h>

#include "art_test/pieces.h"
#include "art_test/screens.h"
#include "bbs_settings.h"
#include "pc/text_page.h"

namespace {

std::uint8_t ch(const pc::TextScreen& s, int column, int row) {
  return pc::ConstTextPage(s).char_at(column, row);
}
std::uint8_t at(const pc::TextScreen& s, int column, int row) {
  return pc::ConstTextPage(s).attr_at(column, row);
}

TEST(BuildFunctions, ScreenCellsKeysAndFill) {
  const pc::TextScreen& s = art_test::placed_screen;
  // "░▒▓█" in CP437, attributes 1, 2, 3, 9 from the hex keys.
  EXPECT_EQ(ch(s, 1, 1), 0xB0);
  EXPECT_EQ(ch(s, 4, 1), 0xDB);
  EXPECT_EQ(at(s, 1, 1), 0x01);
  EXPECT_EQ(at(s, 4, 1), 0x09);
  EXPECT_EQ(at(s, 5, 1), 0x00);
  EXPECT_EQ(at(s, 13, 1), 0x78);  // key x
  EXPECT_EQ(at(s, 17, 1), 0x7F);  // key y
  EXPECT_EQ(ch(s, 20, 1), 0xC4);  // '─'
  // Short lines and empty rows: spaces in the fill attribute.
  EXPECT_EQ(ch(s, 21, 1), ' ');
  EXPECT_EQ(at(s, 21, 1), 0x0F);
  EXPECT_EQ(ch(s, 80, 25), ' ');
  EXPECT_EQ(at(s, 80, 25), 0x0F);
}

TEST(BuildFunctions, PlacedSettingIsWrittenInItsAttribute) {
  const pc::TextScreen& s = art_test::placed_screen;
  // The expected text comes from the generated settings constant, so the test follows the
  // fixture's value and checks that screen and constant agree.
  const std::string_view phone = settings::member_hq_phone;
  ASSERT_FALSE(phone.empty());
  for (std::size_t i = 0; i < phone.size(); ++i) {
    EXPECT_EQ(ch(s, 8 + static_cast<int>(i), 5), static_cast<std::uint8_t>(phone[i]));
    EXPECT_EQ(at(s, 8 + static_cast<int>(i), 5), 0x7F);
  }
  // The cell after the number and the first cell of the row show that the placement writes no
  // further than its own text.
  EXPECT_EQ(ch(s, 8 + static_cast<int>(phone.size()), 5), ' ');
  EXPECT_EQ(ch(s, 1, 5), 'B');
}

TEST(BuildFunctions, FindScreenByName) {
  // Addresses are compared: the lookup must hand back the generated object itself, not an equal
  // copy.
  EXPECT_EQ(art_test::find_screen("placed_screen"), &art_test::placed_screen);
  EXPECT_EQ(art_test::find_screen("no_such_screen"), nullptr);
}

TEST(BuildFunctions, TextArtKeepsTrailingSpacesAndBars) {
  ASSERT_EQ(art_test::logo_piece.size(), 2u);
  // Both rows are six cells wide; if trailing spaces were trimmed they would have five and three.
  EXPECT_EQ(art_test::logo_piece[0], "\xDC\xDC  \xDC ");
  EXPECT_EQ(art_test::logo_piece[1], "\xDB\xDF\xDB   ");
  // Rows keep their unequal lengths, 11, 0 and 3, and the empty row stays an entry of its own.
  const std::vector<std::string> note = {"trailing   ", "", "a|b"};
  EXPECT_EQ(art_test::note_piece, note);
  EXPECT_EQ(art_test::find_piece("note_piece"), &art_test::note_piece);
  EXPECT_EQ(art_test::find_piece("nothing"), nullptr);
}

}  // namespace
