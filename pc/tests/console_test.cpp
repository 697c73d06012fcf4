// The text console and DOS character output on the colour text page.
#include <gtest/gtest.h>

#include <numeric>

#include "pc/text_page.h"
#include "testkit.h"

namespace {

using testkit::Pc;

void fill_page(Pc& pc, std::uint8_t attr) {
  const pc::TextPage page(pc.vga().b800());
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col)
      page.put(col, row, static_cast<std::uint8_t>('A' + (row - 1) % 26), attr);
}

TEST(Console, BlockMovesAreCorrectForOverlapBothWays) {
  Pc pc;
  std::vector<std::uint8_t> pattern(40);
  std::iota(pattern.begin(), pattern.end(), 1);
  pc.con().move_to_video(pattern.data(), 100, pattern.size());

  // Forward over itself (destination after the source)...
  pc.con().move_within_video(100, 110, 40);
  std::vector<std::uint8_t> got(40);
  pc.con().move_from_video(110, got.data(), got.size());
  EXPECT_EQ(got, pattern);

  // ... and backward (destination before the source).
  pc.con().move_within_video(110, 95, 40);
  pc.con().move_from_video(95, got.data(), got.size());
  EXPECT_EQ(got, pattern);

  // From memory that is itself the video page.
  std::vector<std::uint8_t> page(pc.vga().b800().data() + 95, pc.vga().b800().data() + 135);
  pc.con().move_to_video(pc.vga().b800().data() + 95, 99, 40);
  pc.con().move_from_video(99, got.data(), got.size());
  EXPECT_EQ(got, page);
}

TEST(Console, GotoOffTheScreenIsIgnored) {
  Pc pc;
  pc.con().gotoxy(10, 5);
  for (auto [col, row] : {std::pair{0, 1}, {81, 1}, {1, 0}, {1, 26}, {-3, 30}}) {
    pc.con().gotoxy(col, row);
    EXPECT_EQ(pc.con().wherex(), 10) << col << "," << row;
    EXPECT_EQ(pc.con().wherey(), 5) << col << "," << row;
  }
  pc.con().gotoxy(80, 25);
  EXPECT_EQ(pc.vga().cursor_column(), 79);
  EXPECT_EQ(pc.vga().cursor_row(), 24);
}

TEST(Console, ClearAndClearToEndOfLineUseTheCurrentAttribute) {
  Pc pc;
  fill_page(pc, 0x4F);
  pc.con().set_attr(0x1E);
  pc.con().gotoxy(5, 7);
  pc.con().clreol();
  EXPECT_EQ(pc.row_text(7), "GGGG" + std::string(76, ' '));
  EXPECT_EQ(pc.attr_at(4, 7), 0x4F);
  EXPECT_EQ(pc.attr_at(5, 7), 0x1E);
  EXPECT_EQ(pc.attr_at(80, 7), 0x1E);
  EXPECT_EQ(pc.con().wherex(), 5);  // the cursor stays

  pc.con().set_attr(0x08);
  pc.con().clrscr();
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(pc.row_text(row), std::string(80, ' '));
    EXPECT_EQ(pc.attr_at(1, row), 0x08);
    EXPECT_EQ(pc.attr_at(80, row), 0x08);
  }
  EXPECT_EQ(pc.con().wherex(), 1);
  EXPECT_EQ(pc.con().wherey(), 1);
}

TEST(Console, WriteWrapsAtColumn80AndScrollsAtRow25) {
  Pc pc;
  fill_page(pc, 0x07);
  pc.con().set_attr(0x1F);
  pc.con().gotoxy(79, 25);
  pc.con().write("abc");
  // "ab" filled the last two cells of row 25, which then scrolled up to row 24.
  EXPECT_EQ(pc.row_text(24, 78), "Yab");
  EXPECT_EQ(pc.attr_at(80, 24), 0x1F);
  EXPECT_EQ(pc.row_text(1), std::string(80, 'B'));  // the old row 1 is gone
  EXPECT_EQ(pc.row_text(25), "c" + std::string(79, ' '));
  EXPECT_EQ(pc.attr_at(2, 25), 0x1F);  // the new row is blank in the attribute
  EXPECT_EQ(pc.con().wherex(), 2);
  EXPECT_EQ(pc.con().wherey(), 25);

  // CR goes to column 1, LF one row down (scrolling at the bottom).
  pc.con().gotoxy(10, 3);
  pc.con().writeln("xy");
  EXPECT_EQ(pc.row_text(3, 10, 2), "xy");
  EXPECT_EQ(pc.con().wherex(), 1);
  EXPECT_EQ(pc.con().wherey(), 4);
}

TEST(Console, TeletypeKeepsTheCellAttributeAndScrollsAtRow25) {
  Pc pc;
  fill_page(pc, 0x4E);
  pc::TextPage(pc.vga().b800()).attr_at(3, 25) = 0x2A;
  pc.con().set_attr(0x07);  // not used by DOS output
  pc.con().gotoxy(1, 25);
  pc.con().dos_print("hi\n");
  EXPECT_EQ(pc.row_text(24, 1, 3), "hiY");
  EXPECT_EQ(pc.attr_at(1, 24), 0x4E);
  EXPECT_EQ(pc.row_text(25), std::string(80, ' '));
  EXPECT_EQ(pc.attr_at(40, 25), 0x2A);  // the new row takes the attribute under the cursor
  EXPECT_EQ(pc.con().wherex(), 3);      // LF alone keeps the column
  EXPECT_EQ(pc.con().wherey(), 25);

  pc.con().gotoxy(5, 2);
  pc.con().dos_print_dollar("ok$not this");
  EXPECT_EQ(pc.row_text(2, 5, 4), "okCC");
  EXPECT_EQ(pc.con().wherex(), 7);

  // A wrap off the last cell: the BIOS has moved the cursor to the start of
  // the bottom row when it takes the attribute for the new row.
  pc::TextPage(pc.vga().b800()).attr_at(1, 25) = 0x1C;
  pc::TextPage(pc.vga().b800()).attr_at(80, 25) = 0x5D;
  pc.con().gotoxy(80, 25);
  pc.con().dos_print("z");
  EXPECT_EQ(pc.char_at(80, 24), 'z');
  EXPECT_EQ(pc.attr_at(80, 24), 0x5D);
  EXPECT_EQ(pc.attr_at(40, 25), 0x1C);
  EXPECT_EQ(pc.con().wherex(), 1);
}

// DOS output turns a TAB into blanks up to the next multiple of 8 columns
// (at least one; the last one may wrap the row); the BIOS teletype itself
// writes character 9 like any other.
TEST(Console, DosOutputExpandsTabTheTeletypeDoesNot) {
  struct Case {
    int column;           // where the TAB starts (1-based)
    int blanks;           // how many it writes
    int end_column, row;  // where the cursor ends
  };
  for (Case c : {Case{1, 8, 9, 3}, Case{3, 6, 9, 3}, Case{8, 1, 9, 3}, Case{9, 8, 17, 3},
                 Case{74, 7, 1, 4}, Case{80, 1, 1, 4}}) {
    for (bool by_putc : {false, true}) {
      Pc pc;
      fill_page(pc, 0x4E);
      pc.con().gotoxy(c.column, 3);
      if (by_putc) {
        pc.con().dos_putc('\t');
      } else {
        pc.con().dos_print("\t");
      }
      const std::string expected = std::string(static_cast<std::size_t>(c.column - 1), 'C') +
                                   std::string(static_cast<std::size_t>(c.blanks), ' ');
      EXPECT_EQ(pc.row_text(3, 1, c.column - 1 + c.blanks), expected) << c.column;
      EXPECT_EQ(pc.row_text(3, c.column + c.blanks, 1), c.column + c.blanks <= 80 ? "C" : "")
          << c.column << ": nothing written past the tab stop";
      EXPECT_EQ(pc.attr_at(c.column, 3), 0x4E) << "the blanks keep the cells' attribute";
      EXPECT_EQ(pc.con().wherex(), c.end_column) << c.column;
      EXPECT_EQ(pc.con().wherey(), c.row) << c.column;
    }
  }
  Pc pc;
  pc.con().gotoxy(3, 2);
  pc.con().bios_teletype('\t');
  EXPECT_EQ(pc.char_at(3, 2), 9);
  EXPECT_EQ(pc.con().wherex(), 4);
}

TEST(Console, ExtendedKeyReadsAsZeroThenItsScanCode) {
  Pc pc("<Up> \"M\" <Alt-D>");
  std::vector<int> reads;
  int code = pc.run([&](pc::Machine& m) {
    for (int i = 0; i < 5; ++i) {
      EXPECT_TRUE(i == 0 || m.console().keypressed());
      reads.push_back(m.console().read_char());
    }
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(reads, (std::vector<int>{0, 72, 'M', 0, 0x20}));
}

TEST(Console, CtrlBreakEndsTheRunAtTheNextOutputOnly) {
  Pc pc("<Ctrl-Break>");
  bool reached_output = false;
  int code = pc.run([&](pc::Machine& m) {
    m.console().delay(10);  // the break arrives during the delay
    m.console().gotoxy(3, 3);
    m.console().set_attr(0x0F);
    m.console().clrscr();
    m.delay_ms(5);
    reached_output = true;
    m.console().write('x');
    ADD_FAILURE() << "the write went on";
  });
  EXPECT_EQ(code, 255);
  EXPECT_TRUE(reached_output);
  EXPECT_EQ(pc.char_at(1, 1), ' ');
}

TEST(Console, CtrlBreakEndsTheRunAtTheNextKeyRead) {
  for (std::string_view op : {"read", "test", "dos"}) {
    Pc pc("<Ctrl-Break> \"a\"");
    int code = pc.run([&](pc::Machine& m) {
      m.delay_ms(1);
      if (op == "read") m.console().read_char();
      if (op == "test") m.console().keypressed();
      if (op == "dos") m.console().dos_putc('x');
      ADD_FAILURE() << op << " went on";
    });
    EXPECT_EQ(code, 255) << op;
  }
}

}  // namespace
