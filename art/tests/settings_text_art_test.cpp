// The settings file and the text art pieces.
#include <gtest/gtest.h>

#include "art/error.h"
#include "art/settings.h"
#include "art/text_art.h"

namespace {

using artfmt::ArtError;

TEST(Settings, ValuesBecomeCp437WithEscapes) {
  const auto s = artfmt::Settings::parse(
      "# comment\n\nboard = \"Cold ▓ Forge\"   # trailing comment\r\nquote=\"say \\\"hi\\\" "
      "\\\\o/\"\nempty = \"\"\n",
      "s.conf");
  // ASSERT stops the test here on a wrong count, so the pointers from find are not dereferenced
  // after a failed parse.
  ASSERT_EQ(s.all().size(), 3u);
  EXPECT_EQ(s.find("board")->value, "Cold \xB2 Forge");
  EXPECT_EQ(s.find("quote")->value, "say \"hi\" \\o/");
  EXPECT_EQ(s.find("empty")->value, "");
  EXPECT_EQ(s.find("quote")->line, 4);
  EXPECT_EQ(s.find("nope"), nullptr);
}

TEST(Settings, Faults) {
  const struct {
    std::string text;
    int line;
    const char* message;
  } cases[] = {
      {"a = \"x\"\nno equals here\n", 2, "expected key"},
      {"bad key = \"x\"\n", 1, "not a setting name"},
      {"a = \"x\"\na = \"y\"\n", 2, "defined twice"},
      {"a = x\n", 1, "double quotes"},
      {"a = \"open\n", 1, "missing closing quote"},
      {"a = \"☃\"\n", 1, "not in CP437"},
      {"a = \"\\n\"\n", 1, "escapes"},
      {"a = \"x\" y\n", 1, "after the value"},
  };
  // A case passes only if the error carries both the expected line and the message fragment, so a
  // fault caught by a different check still fails.
  for (const auto& c : cases) {
    try {
      artfmt::Settings::parse(c.text, "s.conf");
      // This records a failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << c.text << ": no error";
    } catch (const ArtError& e) {
      EXPECT_EQ(e.line(), c.line) << e.what();
      EXPECT_NE(e.message().find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(TextArt, TrailingSpacesBarsAndEmptyLinesSurvive) {
  const auto pieces = artfmt::parse_text_art(
      "# file art\npiece head width 8\n  |▄▀▄▀    |\n\n# between\n|        |   \r\nend\n"
      "piece tail\n||\n|a | b |\nend\n",
      "f.art");
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].name, "head");
  ASSERT_EQ(pieces[0].lines.size(), 2u);
  // Four block glyphs and four spaces make eight CP437 bytes, which meets width 8 although each
  // glyph takes three bytes in the UTF-8 source.
  EXPECT_EQ(pieces[0].lines[0], "\xDC\xDF\xDC\xDF    ");
  // The blanks and the CR after the closing bar are not part of the row.
  EXPECT_EQ(pieces[0].lines[1], std::string(8, ' '));
  // Two adjacent bars give an empty row, and an inner bar is kept because only the outermost two
  // delimit.
  const std::vector<std::string> tail = {"", "a | b "};
  EXPECT_EQ(pieces[1].lines, tail);
}

// A lone bar is a fault because it cannot both open and close a row. A piece left open is reported
// at its own line, here 1, not at the end of the text.
TEST(TextArt, Faults) {
  const struct {
    std::string text;
    int line;
    const char* message;
  } cases[] = {
      {"piece a\n|no end bar\nend\n", 2, "ends with '|'"},
      {"piece a\n|\nend\n", 2, "ends with '|'"},
      {"piece a width 3\n|abcd|\nend\n", 2, "the piece's width is 3"},
      {"piece a\n|x|\n", 1, "has no 'end'"},
      {"|x|\n", 1, "inside a piece"},
      {"piece a\n|x|\nend\npiece a\nend\n", 4, "defined twice"},
      {"piece a\npiece b\n", 2, "missing 'end'"},
      {"piece 1a\nend\n", 1, "C++ identifier"},
      {"piece a\n|☃|\nend\n", 2, "not in CP437"},
      {"piece a\ntext without bars\nend\n", 2, "starts with '|'"},
  };
  for (const auto& c : cases) {
    try {
      artfmt::parse_text_art(c.text, "f.art");
      ADD_FAILURE() << c.text << ": no error";
    } catch (const ArtError& e) {
      EXPECT_EQ(e.file(), "f.art");
      EXPECT_EQ(e.line(), c.line) << e.what();
      EXPECT_NE(e.message().find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
