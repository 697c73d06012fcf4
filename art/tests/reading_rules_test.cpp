// How the readers read art as DOS's ANSI driver shows it, long pieces, the
// SAUCE record's comments, flags and fonts, .PCB and .ADF, and files made to
// push the readers' positions past their limits.
#include <gtest/gtest.h>

#include "art/error.h"
#include "art/formats.h"
#include "art/vga_look.h"
#include "environment.h"
#include "fixture.h"

namespace {

using art_test::at;
using art_test::ch;
using artfmt::ArtError;
using artfmt::ArtFormat;
using artfmt::RowRange;

const std::string full_row(80, '#');

// The colours can be worked by hand. 1;31;44 is bright red on blue, 0x1C; reverse swaps the
// three-bit colours but leaves brightness with the foreground, so 1 plus 8 over 4 is 0x49.
// Concealed puts the background, 4, over the whole foreground, brightness included, so 0x4F
// becomes 0x44. Tab stops are at columns 9, 17 and so on; with X at column 76 the next stop would
// be 81, so T lands at column 1 of row 2.
TEST(ReadingRules, AnsAsDosShowsIt) {
  const struct {
    const char* what;
    std::string bytes;
    int column, row;
    std::uint8_t ch, attr;
  } cases[] = {
      {"a move after a full row starts on the next row", full_row + "\x1B[5CX", 6, 2, 'X', 0x07},
      {"CR LF after a full row leaves a row empty", full_row + "\r\nY", 1, 3, 'Y', 0x07},
      {"the character after a full row", full_row + "Z", 1, 2, 'Z', 0x07},
      {"reverse swaps the colours, brightness stays in front", "\x1B[1;31;44m\x1B[7mR", 1, 1, 'R',
       0x49},
      {"reverse ends with 27", "\x1B[1;31;44m\x1B[7m\x1B[27mN", 1, 1, 'N', 0x1C},
      {"concealed takes the background's colour", "\x1B[1;37;41m\x1B[8mH", 1, 1, 'H', 0x44},
      {"concealed ends with 28", "\x1B[1;37;41m\x1B[8m\x1B[28mV", 1, 1, 'V', 0x4F},
      {"TAB from column 1", "\tT", 9, 1, 'T', 0x07},
      {"TAB from column 10", "123456789\tT", 17, 1, 'T', 0x07},
      {"TAB writes nothing on its way", "\x1B[44m1\tT", 2, 1, ' ', 0x07},
      {"TAB from column 75 goes to the next row", "\x1B[75CX\tT", 1, 2, 'T', 0x07},
      {"BS is a glyph", "a\x08", 2, 1, 0x08, 0x07},
      {"a full last row leaves the cursor below the screen", "\x1B[25;1H" + full_row + "\x1B[0m",
       80, 25, '#', 0x07},
  };
  // A full row moves the cursor to the next row at once. Five columns forward from there is column
  // 6 of row 2, and a CR LF goes on from row 2 to row 3. In the last case the cursor stands on row
  // 26, but only an escape sequence follows, so nothing is drawn there and the read must not
  // throw.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const artfmt::ArtFile f = artfmt::read_ans(c.bytes, "dos.ans");
    EXPECT_EQ(ch(f.cells, c.column, c.row), c.ch);
    EXPECT_EQ(at(f.cells, c.column, c.row), c.attr);
  }
}

TEST(ReadingRules, AFileWrittenForTheHeldWrapIsNoted) {
  // The first full row leaves the cursor on row 2, and its CR LF moves it to row 3, where "next"
  // goes. Row 4 is filled in turn, and the CR LF after it leads from row 5 to row 6. Rows 2 and 5
  // stay empty, as the note lists.
  const artfmt::ArtFile held =
      artfmt::read_ans(full_row + "\r\nnext\r\n" + full_row + "\r\nx", "held.ans");
  EXPECT_EQ(held.notes,
            std::vector<std::string>{
                "held.ans: a CR LF right after a full row leaves the next row empty, as DOS shows "
                "it (rows 2, 5); the file may have been written for a terminal that holds the "
                "wrap after column 80"});
  EXPECT_EQ(ch(held.cells, 1, 3), 'n');
  // Something drawn on the row after (here by a move back) is no sign of it.
  const artfmt::ArtFile drawn = artfmt::read_ans(full_row + "\r\n\x1B[Aok", "drawn.ans");
  EXPECT_TRUE(drawn.notes.empty());
  EXPECT_EQ(ch(drawn.cells, 1, 2), 'o');
}

// Files made to push a position past its limits: refused or read, never
// written outside the piece (the sanitizer builds check the arithmetic).
TEST(ReadingRules, PositionsStayWithinThePiece) {
  // Asks for 3000 times 9999, or 29,997,000, rows down. Times 80 columns that is 2,399,760,000
  // cells, more than a signed 32-bit int holds, so moves added up unchecked would overflow a cell
  // index.
  std::string down;
  for (int i = 0; i < 3000; ++i) down += "\x1B[9999B";
  const std::string cases_read[] = {
      down + "\x1B[J",
      down + "\x1B[K",
      "\x1B[99999999999999999999999;99999999999999999999HX\x1B[1;1H\x1B[2J",
      "\x1B[99999999999999999999A\x1B[99999999999999999999D\x1B[99999999999999999999C!",
      "\x1B[" + std::string(100000, ';') + "m\x1B[" + std::string(100000, '9') + "mA",
      std::string(20000, '\t'),
      std::string(20000, '\n') + "\x1B[J",
      "\x1B[s" + down + "\x1B[u" + "x",
  };
  // Either outcome passes: the piece reads, or it is refused with a message that offers --rows.
  // Another type of exception escapes the catch and fails the test.
  for (const std::string& bytes : cases_read) {
    try {
      const artfmt::ArtFile f = artfmt::read_ans(bytes, "far.ans");
      (void)f;
    } catch (const ArtError& e) {
      EXPECT_NE(e.message().find("--rows"), std::string::npos) << e.what();
    }
  }
  const std::string past_the_last_row[] = {
      down + full_row + "X",
      std::string(80 * artfmt::max_piece_rows + 1, 'x'),
  };
  for (const std::string& bytes : past_the_last_row) {
    try {
      // With rows 1 to 25 chosen, a piece longer than the screen is no error in itself, so the
      // throw has to come from the limit on the piece's length.
      artfmt::read_ans(bytes, "far.ans", {1, 25});
      ADD_FAILURE() << "no error";
    } catch (const ArtError& e) {
      EXPECT_NE(e.message().find("runs on past row 10000"), std::string::npos) << e.what();
    }
  }
  const artfmt::ArtFile home = artfmt::read_ans(down + "\x1B[1;1HA", "home.ans");
  EXPECT_EQ(ch(home.cells, 1, 1), 'A');
}

// 25 rows of a longer piece, from every format that holds one.
TEST(ReadingRules, RowsOfALongPiece) {
  std::string ans;
  for (int r = 1; r <= 40; ++r) ans += "row " + std::to_string(r) + "\r\n";
  std::string bin;
  for (int r = 1; r <= 40; ++r)
    for (int c = 0; c < 80; ++c) bin += static_cast<char>(c == 0 ? 'A' + r % 26 : ' '), bin += 7;
  // Keeps the header, palette and font of a written XBin and drops its cells. Compression is off
  // because the cells appended below are plain pairs.
  const std::string xb_head =
      artfmt::write_xbin({}, {}, "19950704", {.compress = false}).substr(0, 11 + 48 + 4096);
  std::string xb = xb_head;
  // Low byte of the header's height; the high byte, at 8, is already 0 for 25 rows. The height has
  // to match the 40 rows appended next.
  xb[7] = 40;
  xb += bin;
  // A version byte, 64 palette entries of three bytes and the 8 x 16 font make 4289 bytes before
  // the cells. No height is stored, so the number of rows has to come from the file's length.
  std::string adf = std::string(1, '\x01') + std::string(192, '\0') + artfmt::vga_font() + bin;
  const struct {
    ArtFormat format;
    std::string bytes;
    std::uint8_t row_6;  // the first character of the piece's row 6
  } cases[] = {
      {ArtFormat::ans, ans, 'r'},
      {ArtFormat::bin, bin, 'A' + 6},
      {ArtFormat::xbin, xb, 'A' + 6},
      {ArtFormat::adf, adf, 'A' + 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.format));
    try {
      artfmt::read_art(c.bytes, c.format, "long");
      ADD_FAILURE() << "no error";
    } catch (const ArtError& e) {
      EXPECT_NE(e.message().find("runs on to row 26 (it has 40 rows); a screen has 25: choose 25 "
                                 "of them with screentool's --rows=FIRST-LAST"),
                std::string::npos)
          << e.what();
    }
    const artfmt::ArtFile f = artfmt::read_art(c.bytes, c.format, "long", {6, 30});
    EXPECT_EQ(ch(f.cells, 1, 1), c.row_6);
    // Despite the name, one of the three is good: 16-40 holds 25 rows and ends on the last one, so
    // the check after the read lets it pass. 6-31 holds 26 rows, and 17-41 ends one row past the
    // piece.
    for (const RowRange bad : {RowRange{6, 31}, RowRange{16, 40}, RowRange{17, 41}}) {
      try {
        artfmt::read_art(c.bytes, c.format, "long", bad);
        if (bad.last <= 40 && bad.last - bad.first == 24) continue;
        ADD_FAILURE() << bad.first << "-" << bad.last;
      } catch (const ArtError& e) {
        EXPECT_NE(e.message().find("--rows=" + std::to_string(bad.first)), std::string::npos);
      }
    }
  }
  // The place of the first character past row 25.
  try {
    artfmt::read_ans(ans, "long.ans");
  } catch (const ArtError& e) {
    EXPECT_EQ(e.line(), 26);
    EXPECT_EQ(e.column(), 1);
  }
  RowRange r;
  EXPECT_TRUE(artfmt::parse_row_range("26-50", &r));
  EXPECT_EQ(r.first, 26);
  EXPECT_EQ(r.last, 50);
  for (const char* bad : {"", "26", "-50", "26-", "0-24", "a-b", "26-50x", "1-99999999999"})
    EXPECT_FALSE(artfmt::parse_row_range(bad, &r)) << bad;
}

// Patches the SAUCE record in the last 128 bytes, so the file passed in must already end with one.
// The flags are at offset 105 and the font name fills the 22 bytes from 106 to the end. Padding
// the name with NUL to exactly 22 keeps the file's length, and with it the record's place.
std::string with_sauce_flags(std::string file, std::uint8_t flags, const std::string& font = "") {
  file[file.size() - 128 + 105] = static_cast<char>(flags);
  if (!font.empty()) {
    std::string field = font;
    field.resize(22, '\0');
    file.replace(file.size() - 22, 22, field);
  }
  return file;
}

TEST(ReadingRules, SauceWarningsOnlyWhereTheyApply) {
  pc::TextScreen plain{};
  pc::TextScreen bright = plain;
  pc::TextPage(bright).attr_at(5, 5) = 0x9F;
  const struct {
    const char* what;
    std::string bytes;
    ArtFormat format;
    std::vector<std::string> warnings;
  } cases[] = {
      {"iCE flag, no bit 7",
       with_sauce_flags(artfmt::write_bin(plain, {}, "19950704"), 1),
       ArtFormat::bin,
       {}},
      {"iCE flag and bit 7",
       with_sauce_flags(artfmt::write_bin(bright, {}, "19950704"), 1),
       ArtFormat::bin,
       {"w: the art uses iCE colours (bright backgrounds) in 1 cell; the programs show attribute "
        "bit 7 as blinking"}},
      {"bit 7 without the flag",
       artfmt::write_ans(bright, {}, "19950704", "s"),
       ArtFormat::ans,
       {}},
      {"an Amiga font",
       with_sauce_flags(artfmt::write_ans(plain, {}, "19950704", "s"), 4, "Amiga Topaz 1"),
       ArtFormat::ans,
       {"w: the SAUCE record names the font \"Amiga Topaz 1\"; the programs show the VGA's 8 x 16 "
        "font (code page 437)"}},
      {"code page 866",
       with_sauce_flags(artfmt::write_bin(plain, {}, "19950704"), 4, "IBM VGA 866"),
       ArtFormat::bin,
       {"w: the SAUCE record names the font \"IBM VGA 866\"; the programs show the VGA's 8 x 16 "
        "font (code page 437)"}},
      {"IBM VGA 437",
       with_sauce_flags(artfmt::write_bin(plain, {}, "19950704"), 4, "IBM VGA 437"),
       ArtFormat::bin,
       {}},
  };
  // The lists are compared whole, so an extra warning fails as much as a missing one. The iCE
  // warning needs both the flag and a cell with bit 7 set; either alone gives none.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(artfmt::read_art(c.bytes, c.format, "w").warnings, c.warnings);
  }
}

TEST(ReadingRules, SauceCommentsAndFlagsComeBack) {
  artfmt::ScreenInfo info;
  info.title = "Menu";
  info.comments = {"  drawn for the pack", "", "░ second ░"};
  info.letter_spacing = 8;
  info.aspect = artfmt::ScreenInfo::Aspect::legacy;
  for (const ArtFormat format : {ArtFormat::bin, ArtFormat::ans, ArtFormat::xbin}) {
    SCOPED_TRACE(static_cast<int>(format));
    const std::string bytes = artfmt::write_art({}, format, info, "19950704", "s");
    EXPECT_EQ(bytes[bytes.size() - 128 + 104], 3);
    // The comment block ends where the record begins: a five-byte tag and three lines of 64 bytes,
    // so it starts 325 bytes from the end.
    EXPECT_EQ(bytes.substr(bytes.size() - 128 - 3 * 64 - 5, 5), "COMNT");
    const artfmt::ArtFile back = artfmt::read_art(bytes, format, "back");
    EXPECT_EQ(back.info.comments, info.comments);
    EXPECT_EQ(back.info.title, "Menu");
    // XBin's record has no flags: it keeps its own header's.
    EXPECT_EQ(back.info.letter_spacing, format == ArtFormat::xbin ? 9 : 8);
    EXPECT_EQ(back.info.aspect, format == ArtFormat::xbin ? artfmt::ScreenInfo::Aspect::unset
                                                          : artfmt::ScreenInfo::Aspect::legacy);
  }
}

TEST(ReadingRules, SauceDateFollowsSourceDateEpoch) {
  testkit::set_env("SOURCE_DATE_EPOCH", "804816000");  // 1995-07-04
  EXPECT_EQ(artfmt::sauce_today(), "19950704");
  testkit::set_env("SOURCE_DATE_EPOCH", "not a number");
  EXPECT_EQ(artfmt::sauce_today().size(), 8u);
  EXPECT_NE(artfmt::sauce_today(), "19950704");
  // The environment belongs to the whole process, so a value left set would reach tests that run
  // later.
  testkit::unset_env("SOURCE_DATE_EPOCH");
}

TEST(ReadingRules, PcboardColourCodes) {
  // Colour codes take up no cell, so "White on blue" and a space put 'g' at column 15. ZZ is not a
  // pair of hex digits, so that code stays as text and the @ of @USER@ lands at column 12. Row 4
  // is full, so its CR LF leads from row 5 to row 6, where "after" starts.
  const std::string pcb =
      "@X1FWhite on blue@X07 grey\r\n"
      "@x4Ered@POS:10@T\r\n"
      "@XZZ stays @USER@\r\n" +
      std::string(80, '=') + "\r\nafter\x1A@X1Fnot read";
  const artfmt::ArtFile f = artfmt::read_pcb(pcb, "p.pcb");
  EXPECT_EQ(ch(f.cells, 1, 1), 'W');
  EXPECT_EQ(at(f.cells, 1, 1), 0x1F);
  EXPECT_EQ(ch(f.cells, 15, 1), 'g');
  EXPECT_EQ(at(f.cells, 15, 1), 0x07);
  EXPECT_EQ(at(f.cells, 1, 2), 0x4E);
  EXPECT_EQ(ch(f.cells, 10, 2), 'T');
  EXPECT_EQ(ch(f.cells, 1, 3), '@');
  EXPECT_EQ(ch(f.cells, 2, 3), 'X');
  EXPECT_EQ(ch(f.cells, 12, 3), '@');
  EXPECT_EQ(ch(f.cells, 1, 6), 'a');
  EXPECT_EQ(f.notes.size(), 1u);
  // @CLS@ wipes "junk", sends the cursor home and fills the screen with the colour in force, so
  // even the last cell has 0x40.
  const artfmt::ArtFile cls = artfmt::read_pcb("junk@X40@CLS@A", "c.pcb");
  EXPECT_EQ(ch(cls.cells, 1, 1), 'A');
  EXPECT_EQ(at(cls.cells, 80, 25), 0x40);
  try {
    artfmt::read_pcb(std::string(26, '\n') + "x", "tall.pcb");
    ADD_FAILURE() << "no error";
  } catch (const ArtError& e) {
    EXPECT_EQ(e.line(), 27);
    EXPECT_NE(e.message().find("--rows"), std::string::npos);
  }
}

TEST(ReadingRules, ArtworxCarriesPaletteAndFont) {
  pc::TextScreen cells{};
  // 7 is odd, so 256 bytes in a row take each value once: characters get the even values,
  // attributes the odd ones, half of those with bit 7 set.
  for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<std::uint8_t>(i * 7);
  // The EGA's 64 colours, of which the VGA's text colours are 16.
  std::string palette(192, '\0');
  const std::string vga = artfmt::vga_text_palette();
  // Gives each text colour's entry in the file's palette. Colour 6 is at entry 20, so its three
  // bytes go from offset 18 of the VGA palette to offset 60 here.
  const int entry[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  for (int i = 0; i < 16; ++i) palette.replace(entry[i] * 3, 3, vga.substr(i * 3, 3));
  const std::string image(cells.begin(), cells.end());
  const std::string adf = "\x01" + palette + artfmt::vga_font() + image;
  const artfmt::ArtFile f = artfmt::read_adf(adf, "a.adf");
  EXPECT_EQ(f.cells, cells);
  int bright = 0;  // Artworx art shows bit 7 as a bright background
  for (std::size_t i = 1; i < cells.size(); i += 2) bright += cells[i] >> 7;
  EXPECT_EQ(f.warnings, std::vector<std::string>{"a.adf: the art uses iCE colours (bright "
                                                 "backgrounds) in " +
                                                 std::to_string(bright) +
                                                 " cells; the programs show attribute bit 7 as "
                                                 "blinking"});
  std::string other = adf;
  other[1 + 20 * 3] ^= 1;            // brown
  // Offset 1233, the top line of glyph 65. XOR with a value other than 0 changes the byte whatever
  // it held.
  other[1 + 192 + 65 * 16] ^= 0x18;  // a line of "A"
  const artfmt::ArtFile w = artfmt::read_adf(other, "b.adf");
  ASSERT_EQ(w.warnings.size(), 3u);
  EXPECT_NE(w.warnings[0].find("palette"), std::string::npos);
  EXPECT_NE(w.warnings[1].find("font"), std::string::npos);
  // The palette ends at byte 193 and the font at 4289, so the cuts fall in the palette, in the
  // font and in the cells, where 8000 leaves 3711 bytes, no multiple of a 160-byte row. The last
  // input is one byte too long.
  for (const std::string& bad :
       {adf.substr(0, 100), adf.substr(0, 2000), adf.substr(0, 8000), adf + "x"}) {
    EXPECT_THROW(artfmt::read_adf(bad, "bad.adf"), ArtError) << bad.size();
  }
}

}  // namespace
