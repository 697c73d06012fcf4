// .BIN, .ANS and .XB: round trips of a screen with every character and every
// attribute, the SAUCE record, hand-written ANSI, and broken files.
#include "art/formats.h"

#include <gtest/gtest.h>

#include "art/error.h"
#include "art/screen_source.h"
#include "fixture.h"
#include "pc/renderer.h"
#include "pc/vga.h"

namespace {

using art_test::at;
using art_test::ch;
using artfmt::ArtError;
using artfmt::ArtFormat;

// Leaves the comments, letter spacing and aspect at their defaults.
artfmt::ScreenInfo described(const std::string& title, const std::string& author = "",
                             const std::string& group = "") {
  artfmt::ScreenInfo info;
  info.title = title, info.author = author, info.group = group;
  return info;
}

// The fixture is loaded once, on first use, and shared by the tests, so a test that changes cells
// must work on a copy.
const artfmt::ScreenSource& every_cell() {
  static const artfmt::ScreenSource src =
      artfmt::load_screen(art_test::data_path("every_cell.screen"));
  return src;
}

// .ANS has no way to carry the five bytes that are its controls.
pc::TextScreen without_ans_controls(pc::TextScreen cells) {
  // Steps over two bytes at a time to look at characters only; an attribute with one of these
  // values stays.
  for (std::size_t i = 0; i < cells.size(); i += 2)
    if (cells[i] == 0x09 || cells[i] == 0x0A || cells[i] == 0x0D || cells[i] == 0x1A ||
        cells[i] == 0x1B)
      cells[i] = 0xFE;
  return cells;
}

// Pins down the pattern the other tests lean on. As 37 is odd, i * 37 modulo 256 takes all 256
// values in any 256 cells in a row: cell 7 has attribute 259 - 256 = 3.
TEST(Formats, FixtureHasEveryCharacterAndAttribute) {
  const pc::TextScreen& cells = every_cell().grid;
  for (int i = 0; i < 13 * 80; ++i) {
    ASSERT_EQ(cells[i * 2], i % 256) << "cell " << i;
    ASSERT_EQ(cells[i * 2 + 1], (i * 37) % 256) << "cell " << i;
  }
  EXPECT_EQ(ch(cells, 80, 22), '*');
  EXPECT_EQ(at(cells, 80, 22), 0x8C);
}

TEST(Formats, EveryFormatRoundTripsTheCells) {
  const auto& src = every_cell();
  const struct {
    ArtFormat format;
    pc::TextScreen cells;
  } cases[] = {
      {ArtFormat::bin, src.grid},
      {ArtFormat::xbin, src.grid},
      {ArtFormat::ans, without_ans_controls(src.grid)},
  };
  for (const auto& c : cases) {
    // The fixture's own description goes along, so its title, author and group are checked with
    // the cells.
    const std::string bytes =
        artfmt::write_art(c.cells, c.format, src.info, "19950704", "every_cell.screen");
    const artfmt::ArtFile back = artfmt::read_art(bytes, c.format, "back");
    EXPECT_EQ(back.cells, c.cells) << "format " << static_cast<int>(c.format);
    EXPECT_EQ(back.info.title, "Every cell");
    EXPECT_EQ(back.info.author, "Fixture");
    EXPECT_EQ(back.info.group, "Tests");
    // The message is evaluated only when the check fails, and then front() has a warning to
    // return.
    EXPECT_TRUE(back.warnings.empty()) << back.warnings.front();
  }
}

TEST(Formats, UncompressedXbinReadsToo) {
  const auto& src = every_cell();
  const std::string bytes = artfmt::write_xbin(src.grid, src.info, "19950704", {.compress = false});
  // Bit 2 of the flags byte marks compressed image data.
  EXPECT_EQ(bytes[10] & 4, 0);
  EXPECT_EQ(artfmt::read_xbin(bytes, "u.xb").cells, src.grid);
  // Both files hold the same cells and description, so the difference in size comes from the
  // compression.
  EXPECT_LT(artfmt::write_xbin(src.grid, src.info, "19950704").size(), bytes.size());
}

TEST(Formats, XbinCarriesTheVgaTextPaletteAndFont) {
  const std::string bytes = artfmt::write_xbin(every_cell().grid, {}, "19950704");
  // The image follows an 11-byte header, 16 colours of 3 bytes each (48) and 256 characters of 16
  // bytes each (4096).
  ASSERT_GT(bytes.size(), 11u + 48 + 4096);
  EXPECT_EQ(bytes.substr(0, 5), std::string("XBIN\x1A", 5));
  EXPECT_EQ(bytes[5], 80);
  EXPECT_EQ(bytes[7], 25);
  EXPECT_EQ(bytes[9], 16);
  EXPECT_EQ(bytes[10], 1 | 2 | 4);  // palette, font, compressed; blink stays on
  pc::Vga vga;
  vga.set_mode(3);
  // A text colour is not a DAC index itself: the attribute palette maps it to a DAC register, and
  // that register's three levels are what the file must hold.
  for (int colour = 0; colour < 16; ++colour)
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(static_cast<std::uint8_t>(bytes[11 + colour * 3 + k]),
                vga.dac()[vga.attribute_palette(colour) * 3 + k])
          << "colour " << colour;
  EXPECT_EQ(bytes.substr(11 + 48, 4096),
            std::string(reinterpret_cast<const char*>(pc::font8x16()), 4096));
}

TEST(Formats, XbinWithAnotherPaletteOrIceColoursWarns) {
  std::string bytes = artfmt::write_xbin(every_cell().grid, {}, "19950704");
  // The palette starts at byte 11 with three bytes a colour, so colour 1 starts at 14.
  bytes[11 + 3] = 1;  // colour 1's red
  bytes[10] |= 8;     // non-blink
  const artfmt::ArtFile f = artfmt::read_xbin(bytes, "w.xb");
  // Both changes affect only how the picture would look, so the cells must still come through
  // whole, with one warning for each.
  EXPECT_EQ(f.cells, every_cell().grid);
  ASSERT_EQ(f.warnings.size(), 2u);
  EXPECT_NE(f.warnings[0].find("palette"), std::string::npos);
  EXPECT_NE(f.warnings[1].find("iCE"), std::string::npos);
}

TEST(Formats, SauceRecordFields) {
  const artfmt::ScreenInfo info = described("Menu ░", "Brume", "QOR");
  const pc::TextScreen& cells = every_cell().grid;
  const struct {
    ArtFormat format;
    int data_type, file_type, tinfo1, tinfo2;
  } cases[] = {
      {ArtFormat::bin, 5, 40, 0, 0},
      {ArtFormat::ans, 1, 1, 80, 25},
      {ArtFormat::xbin, 6, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const std::string bytes =
        artfmt::write_art(without_ans_controls(cells), c.format, info, "19950704", "s");
    // The record is the last 128 bytes of the file, and the offsets below count from its start.
    const std::string rec = bytes.substr(bytes.size() - 128);
    EXPECT_EQ(rec.substr(0, 7), "SAUCE00");
    // The shade character is three bytes in UTF-8 but one in CP437, so 6 bytes of text and 29
    // blanks fill the 35-byte field.
    EXPECT_EQ(rec.substr(7, 35), "Menu \xB0" + std::string(29, ' '));
    EXPECT_EQ(rec.substr(42, 20), "Brume" + std::string(15, ' '));
    EXPECT_EQ(rec.substr(62, 20), "QOR" + std::string(17, ' '));
    EXPECT_EQ(rec.substr(82, 8), "19950704");
    // The size is stored low byte first. The casts matter, since a plain char of 0x80 or more
    // could turn negative and spoil the sum.
    const std::size_t size = static_cast<std::uint8_t>(rec[90]) |
                             static_cast<std::uint8_t>(rec[91]) << 8 |
                             static_cast<std::uint8_t>(rec[92]) << 16;
    EXPECT_EQ(size, bytes.size() - 129) << "file size: the data before 0x1A and the record";
    EXPECT_EQ(bytes[bytes.size() - 129], '\x1A');
    EXPECT_EQ(rec[94], c.data_type);
    // For .BIN the file type holds half the width, so 40 means 80 columns.
    EXPECT_EQ(static_cast<std::uint8_t>(rec[95]), c.file_type);
    EXPECT_EQ(static_cast<std::uint8_t>(rec[96]) | rec[97] << 8, c.tinfo1);
    EXPECT_EQ(static_cast<std::uint8_t>(rec[98]) | rec[99] << 8, c.tinfo2);
    EXPECT_EQ(rec[104], 0);  // no comment block
    EXPECT_EQ(rec[105] & 1, 0) << "no iCE colours: bit 7 blinks";
  }
}

TEST(Formats, BinWithoutSauceAndWithACommentBlock) {
  const pc::TextScreen& cells = every_cell().grid;
  const std::string raw(cells.begin(), cells.end());
  EXPECT_EQ(artfmt::read_bin(raw, "raw.bin").cells, cells);
  // A record with one comment line between the data and the record.
  std::string with_sauce = artfmt::write_bin(cells, described("T"), "19950704");
  std::string rec = with_sauce.substr(with_sauce.size() - 128);
  // Byte 104 counts the comment lines. Each takes 64 bytes after the COMNT mark, and the reader
  // must not take them for cells.
  rec[104] = 1;
  const std::string commented = raw + "\x1A" + "COMNT" + std::string(64, 'c') + rec;
  const artfmt::ArtFile f = artfmt::read_bin(commented, "c.bin");
  EXPECT_EQ(f.cells, cells);
  EXPECT_EQ(f.info.title, "T");
}

TEST(Formats, AnsReadsAHandWrittenFile) {
  const std::string ans =
      "\x1B[0m\x1B[2J"
      "\x1B[1;33mHi"             // (1,1) yellow
      "\x1B[3;5H\x1B[0;44;37mX"  // (5,3) light grey on blue
      "\x1B[2C\x1B[5;31mY"       // (8,3) blinking red on blue
      "\r\n\x1B[0m" +
      std::string(80, 'a') +  // row 4 full: the cursor wraps to row 5 at once
      "\r\nb"                 // so CR LF leads to row 6
      "\x1B[s\x1B[10;70H\x1B[1;32mZ\x1B[u"
      "c"                                   // (70,10) and back to (2,6)
      "\x1B[A\x1B[0;41m\x1B[K"              // row 5 from column 3 cleared on red
      "\x1B[25;79H\x1B[1;34;47mE\x1B[22mF"  // (79,25) light blue on grey, (80,25) blue
      "\x1B[?7h\x1B[0m"                     // a mode set is skipped
      "\x1A"
      "ignored after the end";
  const artfmt::ArtFile f = artfmt::read_ans(ans, "hand.ans");
  const pc::TextScreen& c = f.cells;
  EXPECT_EQ(ch(c, 1, 1), 'H');
  // ANSI numbers its colours with red and blue the other way round from the attribute byte: 33 is
  // brown, 6, and bold adds 8 to give 0x0E.
  EXPECT_EQ(at(c, 1, 1), 0x0E);
  EXPECT_EQ(at(c, 2, 1), 0x0E);
  EXPECT_EQ(ch(c, 3, 1), ' ');
  EXPECT_EQ(at(c, 3, 1), 0x07);
  EXPECT_EQ(ch(c, 5, 3), 'X');
  EXPECT_EQ(at(c, 5, 3), 0x17);
  EXPECT_EQ(ch(c, 8, 3), 'Y');
  // Only blink and the foreground change after the X, so the blue background stays: 0x80 + 0x10 +
  // 4 = 0x94.
  EXPECT_EQ(at(c, 8, 3), 0x94);
  EXPECT_EQ(ch(c, 1, 4), 'a');
  EXPECT_EQ(ch(c, 80, 4), 'a');
  // After the c the cursor is at column 3 of row 6, and moving up keeps the column. The erase
  // therefore starts at column 3 of row 5, and column 2 keeps its old attribute.
  EXPECT_EQ(at(c, 2, 5), 0x07);
  EXPECT_EQ(ch(c, 3, 5), ' ');
  EXPECT_EQ(at(c, 3, 5), 0x47);
  EXPECT_EQ(at(c, 80, 5), 0x47);
  EXPECT_EQ(ch(c, 1, 6), 'b');
  EXPECT_EQ(at(c, 1, 6), 0x07);
  EXPECT_EQ(ch(c, 70, 10), 'Z');
  EXPECT_EQ(at(c, 70, 10), 0x0A);
  EXPECT_EQ(ch(c, 2, 6), 'c');
  // Restoring the cursor brings back the position but not the colour, so the c is still in the
  // light green set for the Z.
  EXPECT_EQ(at(c, 2, 6), 0x0A);
  EXPECT_EQ(ch(c, 79, 25), 'E');
  EXPECT_EQ(at(c, 79, 25), 0x79);
  EXPECT_EQ(ch(c, 80, 25), 'F');
  // Code 22 takes bold away and leaves the rest, turning 0x79 into 0x71. A character in the very
  // last cell is no error as long as none follows it.
  EXPECT_EQ(at(c, 80, 25), 0x71);
}

// UTF-8 art is read as the CP437 characters it shows, with a note; CP437
// art whose high bytes are no UTF-8 stays as it is.
TEST(Formats, AnsInUtf8IsReadAsItsCp437Characters) {
  std::string with_utf8_font = artfmt::write_ans({}, {}, "19950704", "s");
  // The last 22 bytes of the record, from offset 106, are the font name; the first five are
  // overwritten.
  with_utf8_font.replace(with_utf8_font.size() - 22, 5, "UTF-8");
  // 129 bytes are the 0x1A end mark and the record, ready to be put behind other art.
  const std::string sauce_utf8 = with_utf8_font.substr(with_utf8_font.size() - 129);
  // The plain CP437 case must stay as it is because 0x82 can only continue a UTF-8 character,
  // never start one. A null note means that no note is expected.
  const struct {
    const char* what;
    std::string bytes;
    std::string row;  // the first cells' characters
    const char* note;
  } cases[] = {
      {"UTF-8", "\x1B[1mcaf\xC3\xA9 \xE2\x96\x88\xE2\x94\x80\xE2\x98\xBA", "caf\x82 \xDB\xC4\x01",
       "hand.ans: read as UTF-8 (the art is UTF-8 with characters beyond ASCII) and taken to the "
       "CP437 characters it shows"},
      {"CP437", "caf\x82 \xDB\xDB\xC4\xB3x", "caf\x82 \xDB\xDB\xC4\xB3x", nullptr},
      {"ASCII, SAUCE font UTF-8", "caf\xC3\xA9" + sauce_utf8, "caf\x82",
       "hand.ans: read as UTF-8 (its SAUCE font field says so) and taken to the CP437 characters "
       "it shows"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const artfmt::ArtFile f = artfmt::read_ans(c.bytes, "hand.ans");
    std::string row;
    for (std::size_t i = 0; i < c.row.size(); ++i)
      row += static_cast<char>(ch(f.cells, static_cast<int>(i) + 1, 1));
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(f.notes, c.note ? std::vector<std::string>{c.note} : std::vector<std::string>{});
    EXPECT_TRUE(f.warnings.empty());
  }
  // A character CP437 lacks becomes "?" and is named.
  const artfmt::ArtFile euro = artfmt::read_ans("5 \xE2\x82\xAC \xC3\xA9", "e.ans");
  // The euro sign's three bytes take one cell, so the question mark is at column 3 and the é at
  // column 5. The byte position in the warning counts from 0.
  EXPECT_EQ(ch(euro.cells, 3, 1), '?');
  EXPECT_EQ(ch(euro.cells, 5, 1), 0x82);
  EXPECT_EQ(euro.warnings,
            std::vector<std::string>{"e.ans: 1 character has no CP437 form and became \"?\" (the "
                                     "first is U+20AC at byte 2)"});
  // A record that says UTF-8 over bytes that are not.
  try {
    artfmt::read_ans("caf\x82" + sauce_utf8, "bad.ans");
    ADD_FAILURE() << "no error";
  } catch (const ArtError& e) {
    // Bytes count from 0 here too: c, a and f are 0 to 2, and the stray 0x82 is byte 3.
    EXPECT_EQ(e.message(), "byte 3: not UTF-8, though the SAUCE record says the art is");
  }
}

TEST(Formats, AnsRefusesItsControlCharacters) {
  pc::TextScreen cells = without_ans_controls(every_cell().grid);
  // The cells are free of control characters until this one is planted, so the error can only be
  // about column 10, row 5.
  pc::TextPage(cells).char_at(10, 5) = 0x1B;
  try {
    artfmt::write_ans(cells, {}, "19950704", "menu.screen");
    ADD_FAILURE() << "no error";
  } catch (const ArtError& e) {
    EXPECT_EQ(e.file(), "menu.screen");
    EXPECT_NE(e.message().find("column 10, row 5"), std::string::npos) << e.what();
  }
}

TEST(Formats, BrokenFilesAreNamed) {
  const pc::TextScreen& cells = every_cell().grid;
  const std::string bin(cells.begin(), cells.end());
  const std::string xb = artfmt::write_xbin(cells, {}, "19950704");
  std::string wide_bin = artfmt::write_bin(cells, {}, "19950704");
  // Byte 95 of the record is the .BIN file type, half the width: 80 stands for 160 columns.
  wide_bin[wide_bin.size() - 128 + 95] = 80;  // 160 columns
  // Line and column 0 mean that the error gives no text position; only the .ANS cases have one. In
  // the first, B is the tenth byte and the first to fall past the last cell; in the second, the
  // position is that of the escape that was cut off. The XBin cases overwrite the width at bytes 5
  // and 6 or the height at 7 and 8, low byte first, so 0x32 asks for 50 rows where the data has
  // 25. Strings with a zero byte need their length given.
  const struct {
    const char* what;
    ArtFormat format;
    std::string bytes;
    int line, column;
    const char* message;
  } cases[] = {
      {"short bin", ArtFormat::bin, bin.substr(0, 3999), 0, 0, "truncated: 3999 bytes"},
      {"tall bin", ArtFormat::bin, bin + bin.substr(0, 160), 0, 0, "26 rows"},
      {"wide bin", ArtFormat::bin, wide_bin, 0, 0, "width of 160 columns"},
      {"ans past row 25", ArtFormat::ans, "\x1B[25;80HAB", 1, 10, "runs on to row 26"},
      {"ans cut in an escape", ArtFormat::ans, "ab\r\ncd\x1B[1;3", 2, 3,
       "inside an escape sequence"},
      {"xb header", ArtFormat::xbin, xb.substr(0, 8), 0, 0, "ends in the header"},
      {"xb not xbin", ArtFormat::xbin, "XBIX" + xb.substr(4, 100), 0, 0, "not an XBin file"},
      {"xb font", ArtFormat::xbin, xb.substr(0, 11 + 48 + 100), 0, 0, "ends in the font"},
      {"xb image", ArtFormat::xbin, xb.substr(0, 11 + 48 + 4096 + 10), 0, 0, "ends in the image"},
      {"xb width", ArtFormat::xbin, xb.substr(0, 5) + std::string("\x28\x00", 2) + xb.substr(7), 0,
       0, "40 x 25"},
      {"xb short", ArtFormat::xbin, xb.substr(0, 7) + std::string("\x18\x00", 2) + xb.substr(9), 0,
       0, "80 x 24"},
      {"xb taller than a piece", ArtFormat::xbin,
       xb.substr(0, 7) + std::string("\xFF\xFF", 2) + xb.substr(9), 0, 0, "80 x 65535"},
      {"tall xb", ArtFormat::xbin, xb.substr(0, 7) + std::string("\x32\x00", 2) + xb.substr(9), 0,
       0, "ends in the image"},
  };
  for (const auto& c : cases) {
    try {
      artfmt::read_art(c.bytes, c.format, "broken");
      // Reached only if nothing was thrown; the loop then goes on, so one run reports every case
      // that fails.
      ADD_FAILURE() << c.what << ": no error";
    } catch (const ArtError& e) {
      EXPECT_EQ(e.file(), "broken") << c.what;
      EXPECT_EQ(e.line(), c.line) << c.what << ": " << e.what();
      EXPECT_EQ(e.column(), c.column) << c.what << ": " << e.what();
      EXPECT_NE(e.message().find(c.message), std::string::npos) << c.what << ": " << e.what();
    }
  }
}

}  // namespace
