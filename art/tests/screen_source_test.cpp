// Parsing .screen sources: the cells they give, the faults they name, and the
// sources screentool writes back.
#include "art/screen_source.h"

#include <gtest/gtest.h>

#include "art/error.h"
#include "art/screen_writer.h"
#include "fixture.h"

namespace {

using art_test::at;
using art_test::ch;
using art_test::screen_text;
using artfmt::ArtError;

TEST(ScreenSource, KeysFillAndSpacesInAttrs) {
  // Each UTF-8 character fills one cell, however many bytes it takes. The attrs row "1 xFz" reads
  // as 0x01, fill, key x, 0x0F, key z: a hex digit needs no declaration and is that colour on
  // black. The keys come after the grid that uses them, so the parser can't settle a key's value
  // while it first meets the row.
  const auto src = artfmt::parse_screen(
      screen_text("▐█▌ ☺␀⌂", "1 xFz", "keys\nx = 78  # dark grey on light grey\n\nz = C1\nend\n",
                  "# head\nscreen menu_screen   # name\nfill 0F\n"),
      "t.screen");
  EXPECT_EQ(src.name, "menu_screen");
  EXPECT_EQ(ch(src.grid, 1, 1), 0xDE);
  EXPECT_EQ(ch(src.grid, 2, 1), 0xDB);
  EXPECT_EQ(ch(src.grid, 5, 1), 0x01);
  EXPECT_EQ(ch(src.grid, 6, 1), 0x00);  // ␀
  EXPECT_EQ(ch(src.grid, 7, 1), 0x7F);
  EXPECT_EQ(ch(src.grid, 8, 1), ' ');
  EXPECT_EQ(at(src.grid, 1, 1), 0x01);
  EXPECT_EQ(at(src.grid, 2, 1), 0x0F);  // a space in attrs is the fill
  EXPECT_EQ(at(src.grid, 3, 1), 0x78);
  EXPECT_EQ(at(src.grid, 4, 1), 0x0F);
  EXPECT_EQ(at(src.grid, 5, 1), 0xC1);
  EXPECT_EQ(at(src.grid, 6, 1), 0x0F);  // short line
  EXPECT_EQ(at(src.grid, 80, 25), 0x0F);
}

TEST(ScreenSource, FillByKeyDefaultAndKeysBeforeTheGrids) {
  // Here the keys block stands before the grids, and fill names a key instead of hex digits.
  const auto by_key =
      artfmt::parse_screen(screen_text("", "", "", "screen t\nkeys\nq = 4E\nend\nfill q\n"), "t");
  EXPECT_EQ(at(by_key.grid, 1, 1), 0x4E);
  const auto by_default = artfmt::parse_screen(screen_text("", ""), "t");
  EXPECT_EQ(at(by_default.grid, 40, 10), 0x07);
  EXPECT_EQ(ch(by_default.grid, 40, 10), ' ');
}

struct BadSource {
  const char* what;
  std::string text;
  int line;
  int column;
  const char* message;
};

TEST(ScreenSource, FaultsNameTheLineAndColumn) {
  const std::string long_row(81, 'x');
  // Length cases go one past the limit: 81 columns, a title of 36, a comment of 65. Faults of a
  // block, such as a short grid or keys without an end, point at the line that opens it, while a
  // key defined twice points at the second definition. The directive holding ESC must come back
  // with the byte spelled out, so that printing the message can't send a control sequence to the
  // terminal.
  const std::vector<BadSource> cases = {
      {"no screen line", "chars\n" + std::string(25, '\n') + "attrs\n" + std::string(25, '\n'), 0,
       0, "no 'screen NAME'"},
      {"name not an identifier", screen_text("", "", "", "screen 9lives\n"), 1, 1,
       "C++ identifier"},
      {"row too long", screen_text(long_row, ""), 3, 81, "81 characters"},
      {"attrs row too long", screen_text("", long_row), 29, 81, "81 keys"},
      {"not in CP437", screen_text("ab☃", ""), 3, 3, "U+2603 '☃' is not in CP437"},
      {"a tab", screen_text("a\tb", ""), 3, 2, "control character"},
      {"undefined key", screen_text("", "11q"), 29, 3, "undefined attribute key 'q'"},
      {"undefined fill", screen_text("", "", "", "screen t\nfill q\n"), 2, 0,
       "undefined attribute key 'q' for fill"},
      {"grid cut short", "screen t\nchars\n\n\n", 2, 0, "chars needs 25 lines, the file has 2"},
      {"26 rows", screen_text("", "", "extra row\n"), 54, 1, "a grid has exactly 25 lines"},
      {"hex digit redefined", screen_text("", "", "keys\nA = 70\nend\n"), 55, 1,
       "always means colour A"},
      {"key defined twice", screen_text("", "", "keys\nx = 70\nx = 71\nend\n"), 56, 1,
       "defined twice"},
      {"bad hex", screen_text("", "", "keys\nx = 7G\nend\n"), 55, 5, "two hex digits"},
      {"keys without end", screen_text("", "", "keys\nx = 70\n"), 54, 0, "without its 'end'"},
      {"not UTF-8", screen_text("ab\xFF", ""), 3, 3, "not valid UTF-8"},
      {"place off screen", screen_text("", "", "place 81 1 7 k\n"), 54, 1, "off the screen"},
      {"place key undefined", screen_text("", "", "place 1 1 q k\n"), 54, 0,
       "undefined attribute key 'q'"},
      {"unknown directive", screen_text("", "", "colour 7\n"), 54, 1, "unknown directive 'colour'"},
      {"a directive holding ESC", screen_text("", "", "col\x1b[2Jour 7\n"), 54, 1,
       "unknown directive 'col\\x1b[2Jour'"},
      {"title too long", screen_text("", "", "", "screen t\ntitle " + std::string(36, 't') + "\n"),
       2, 1, "longer than 35"},
      {"comment too long",
       screen_text("", "", "", "screen t\ncomment " + std::string(65, 'c') + "\n"), 2, 1,
       "at most 64 characters"},
      {"comment not in CP437", screen_text("", "", "", "screen t\ncomment ☃\n"), 2, 1,
       "not in CP437"},
      {"spacing 7", screen_text("", "", "", "screen t\nspacing 7\n"), 2, 1, "'spacing 8'"},
      {"aspect wide", screen_text("", "", "", "screen t\naspect wide\n"), 2, 1, "'aspect legacy'"},
  };
  for (const auto& c : cases) {
    try {
      artfmt::parse_screen(c.text, "bad.screen");
      ADD_FAILURE() << c.what << ": no error";
    } catch (const ArtError& e) {
      EXPECT_EQ(e.file(), "bad.screen") << c.what;
      EXPECT_EQ(e.line(), c.line) << c.what << ": " << e.what();
      EXPECT_EQ(e.column(), c.column) << c.what << ": " << e.what();
      EXPECT_NE(e.message().find(c.message), std::string::npos) << c.what << ": " << e.what();
    }
  }
}

TEST(ScreenSource, SauceCommentsSpacingAndAspect) {
  // One space after "comment" separates it from the text, so of three spaces two are kept. The
  // spaces before the # go with the source comment, and a bare "comment" gives an empty line
  // rather than none.
  const auto src = artfmt::parse_screen(
      screen_text("", "", "",
                  "screen t\ncomment   centred  # a source comment\ncomment\nspacing unset\n"
                  "aspect square\n"),
      "c.screen");
  EXPECT_EQ(src.info.comments, (std::vector<std::string>{"  centred", ""}));
  EXPECT_EQ(src.info.letter_spacing, 0);
  EXPECT_EQ(src.info.aspect, artfmt::ScreenInfo::Aspect::square);
  artfmt::ScreenWriteOptions options;
  options.name = "t";
  options.info = src.info;
  const std::string written = artfmt::write_screen(src.grid, options);
  // Compares the whole info after writing and parsing, so the leading spaces, the empty comment
  // and the unset spacing must all survive in the written source.
  EXPECT_EQ(artfmt::parse_screen(written, "w.screen").info, src.info) << written;
}

TEST(ScreenSource, PlaceWritesTheSettingInTheKeysAttribute) {
  const auto settings =
      artfmt::Settings::parse("board = \"Cold ░ Forge\"\nnum = \"555\"\n", "s.conf");
  const auto src =
      artfmt::parse_screen(screen_text("WHQ: ..............", "",
                                       "keys\nw = 7F\nend\nplace 6 1 w board\nplace 78 25 8 num\n"),
                           "p.screen");
  const pc::TextScreen cells = artfmt::compose(src, settings);
  // The setting's UTF-8 shade character must become the single CP437 byte B0. That makes 12 cells
  // from column 6 to 17, which is why column 18 is checked as the first one left alone.
  const std::string expected = "Cold \xB0 Forge";
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(ch(cells, 6 + static_cast<int>(i), 1), static_cast<std::uint8_t>(expected[i]));
    EXPECT_EQ(at(cells, 6 + static_cast<int>(i), 1), 0x7F);
  }
  EXPECT_EQ(ch(cells, 18, 1), '.');  // the grid beyond the text stays
  EXPECT_EQ(at(cells, 18, 1), 0x07);
  EXPECT_EQ(ch(cells, 80, 25), '5');
  EXPECT_EQ(at(cells, 80, 25), 0x08);
  EXPECT_EQ(ch(src.grid, 6, 1), '.');  // the source's own grid is untouched
}

TEST(ScreenSource, PlaceFaults) {
  const auto settings = artfmt::Settings::parse("num = \"555-0133\"\n", "s.conf");
  // Parsing sees no settings, so an unknown name can only come to light in compose, which still
  // has to report the line of the place directive.
  const auto unknown = artfmt::parse_screen(screen_text("", "", "place 1 1 7 nope\n"), "p.screen");
  try {
    artfmt::compose(unknown, settings);
    ADD_FAILURE() << "no error";
  } catch (const ArtError& e) {
    EXPECT_EQ(e.line(), 54);
    EXPECT_NE(e.message().find("unknown setting 'nope'"), std::string::npos) << e.what();
  }
  // Eight characters from column 74 end at column 81, one too far; column 73 would be the last
  // start that fits.
  const auto too_far = artfmt::parse_screen(screen_text("", "", "place 74 3 7 num\n"), "p.screen");
  try {
    artfmt::compose(too_far, settings);
    ADD_FAILURE() << "no error";
  } catch (const ArtError& e) {
    EXPECT_NE(e.message().find("runs past column 80"), std::string::npos) << e.what();
  }
}

TEST(ScreenWriter, WrittenSourceParsesToTheSameCellsAndIsStable) {
  const auto src = artfmt::load_screen(art_test::data_path("every_cell.screen"));
  artfmt::ScreenWriteOptions options;
  options.name = "again";
  options.info = src.info;
  const std::string text = artfmt::write_screen(src.grid, options);
  const auto back = artfmt::parse_screen(text, "again.screen");
  EXPECT_EQ(back.grid, src.grid);
  EXPECT_EQ(back.name, "again");
  EXPECT_EQ(back.info.title, "Every cell");
  EXPECT_EQ(back.info.author, "Fixture");
  EXPECT_EQ(back.info.group, "Tests");
  // A written source written again is the same text.
  options.name = back.name;
  // The name and info are the same as in the first write, so a difference could only come from how
  // the writer chooses keys or lays out the grid.
  EXPECT_EQ(artfmt::write_screen(back.grid, options), text);
}

TEST(ScreenWriter, ImportOntoTheOldSourceKeepsItsKeysAndTakesThePlacesOut) {
  const auto settings = artfmt::Settings::parse("phone = \"(555) 013-3370\"\n", "s.conf");
  const auto base =
      artfmt::parse_screen(screen_text("Call ____________", "",
                                       "keys\nw = 7F\nend\nplace 6 1 w phone\nplace 1 3 w phone\n",
                                       "screen handoff_screen\nfill F\n"),
                           "old.screen");
  pc::TextScreen edited = artfmt::compose(base, settings);
  pc::TextPage(edited).char_at(1, 2) = 0xDB;  // the artist's edit: a block at (1, 2)
  pc::TextPage(edited).char_at(4, 3) = 'X';   // and one over the second place
  std::vector<std::string> warnings;
  // Only the second place is warned about, since the 'X' at column 4 no longer matches the
  // setting's text. The block at (1, 2) lies outside both places and is kept as an ordinary edit.
  const pc::TextScreen restored = artfmt::restore_placements(edited, base, settings, &warnings);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("old.screen:59"), std::string::npos) << warnings[0];

  artfmt::ScreenWriteOptions options;
  // The name, fill, keys and places are taken from the old source, so no name is set here. The
  // option holds a pointer, so base has to outlive the write.
  options.base = &base;
  const auto back = artfmt::parse_screen(artfmt::write_screen(restored, options), "new.screen");
  EXPECT_EQ(back.name, "handoff_screen");
  EXPECT_EQ(back.fill_attr, 0x0F);
  ASSERT_EQ(back.places.size(), 2u);
  EXPECT_EQ(back.places[0].setting, "phone");
  EXPECT_EQ(back.places[0].attr, 0x7F);
  EXPECT_EQ(ch(back.grid, 6, 1), '_');  // the grid under the place is back
  EXPECT_EQ(ch(back.grid, 1, 2), 0xDB);
  pc::TextScreen expected = edited;
  pc::TextPage(expected).char_at(4, 3) =
      '5';  // the build writes the second place over the edit again
  // Composing the written source must give back the artist's whole screen, apart from the one cell
  // that the place owns.
  EXPECT_EQ(artfmt::compose(back, settings), expected);
}

}  // namespace
