#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "hosts/terminal/screen_model.h"
#include "hosts/terminal/screen_writer.h"
#include "pc/text_page.h"
#include "pc/vga.h"

namespace hosts::terminal {
namespace {

struct Page {
  pc::Vga vga;
  Page() { vga.set_mode(3); }
  void put(int x, int y, std::uint8_t ch, std::uint8_t a) {
    pc::TextPage(vga.b800()).put(x + 1, y + 1, ch, a);  // x, y from 0
  }
  Grid grid() const {
    Grid g;
    build_text_grid(vga, g);
    return g;
  }
};

TEST(TerminalWriter, UnchangedScreenCostsNothing) {
  Page page;
  page.put(0, 0, 'A', 0x0F);
  ScreenWriter w;
  std::string out;
  w.draw(page.grid(), 1, 1, out);
  EXPECT_FALSE(out.empty());
  out.clear();
  w.draw(page.grid(), 1, 1, out);
  EXPECT_EQ(out, "");
}

TEST(TerminalWriter, OneChangedCellSendsOneMoveAndGlyph) {
  Page page;
  ScreenWriter w;
  std::string out;
  w.draw(page.grid(), 1, 1, out);
  out.clear();
  page.put(9, 4, 0xDB, 0x07);  // █ at column 10, row 5
  w.draw(page.grid(), 1, 1, out);
  EXPECT_NE(out.find("\x1b[5;10H"), std::string::npos) << out;
  EXPECT_NE(out.find("\xe2\x96\x88"), std::string::npos) << out;
  EXPECT_EQ(out.find("\x1b[5;11H"), std::string::npos);  // nothing else drawn
}

TEST(TerminalWriter, BlankCellsShowOnlyTheirBackground) {
  Page page;
  page.put(0, 0, ' ', 0x1F);  // white on blue
  ScreenWriter w;
  std::string out;
  w.draw(page.grid(), 1, 1, out);
  EXPECT_NE(out.find("\x1b[0;48;2;0;0;170m "), std::string::npos) << out;  // no foreground sent
  out.clear();
  page.put(0, 0, ' ', 0x1E);  // only the unseen foreground changes
  w.draw(page.grid(), 1, 1, out);
  EXPECT_EQ(out, "");
  page.put(0, 0, ' ', 0x2E);  // the background changes
  w.draw(page.grid(), 1, 1, out);
  EXPECT_EQ(out, "\x1b[0;48;2;0;170;0m \x1b[1;1H");  // then the cursor goes back
}

TEST(TerminalWriter, ColoursComeFromTheDac) {
  Page page;
  page.put(0, 0, 'X', 0x07);
  std::uint8_t red[3] = {63, 0, 0};
  page.vga.set_dac_block(7, 1, red);  // text colour 7 shows DAC entry 7
  ScreenWriter w;
  std::string out;
  w.draw(page.grid(), 1, 1, out);
  EXPECT_NE(out.find("38;2;255;0;0"), std::string::npos) << out;
}

TEST(TerminalWriter, PaletteModeFadeStepIsOnlyPaletteUpdates) {
  Page page;
  for (int x = 0; x < 80; ++x) page.put(x, 3, 'a' + x % 26, 0x08);
  ScreenWriter w({ColorMode::palette, true});
  std::string out;
  w.draw(page.grid(), 1, 1, out);
  out.clear();
  std::uint8_t grey[3] = {20, 20, 20};
  page.vga.set_dac_block(0x38, 1, grey);  // colour 8 dims
  w.draw(page.grid(), 1, 1, out);
  EXPECT_EQ(out, "\x1b]4;8;rgb:51/51/51\x1b\\");
}

TEST(TerminalWriter, BlinkAttributeIsSgrBlinkWithAThreeBitBackground) {
  Page page;
  page.put(0, 0, 'B', 0x9E);  // blink, yellow on blue
  ScreenWriter w({ColorMode::c16, true});
  std::string out;
  w.draw(page.grid(), 1, 1, out);
  EXPECT_NE(out.find("\x1b[0;5;93;44m"), std::string::npos) << out;
}

TEST(TerminalWriter, Cp437OutputSendsRawBytesAndBoldForBright) {
  Page page;
  page.put(0, 0, 0xB1, 0x0E);
  ScreenWriter w({ColorMode::truecolor, false});
  std::string out;
  w.draw(page.grid(), 1, 1, out);
  EXPECT_NE(out.find("\x1b[0;1;33;40m\xb1"), std::string::npos) << out;
}

TEST(TerminalWriter, Cp437OutputSendsColourChangesOnly) {
  Page page;
  page.put(0, 0, 'A', 0x0E);  // yellow
  page.put(1, 0, 'B', 0x0A);  // light green: the colour alone changes
  page.put(2, 0, 'C', 0x02);  // green: bold goes, so a reset with both colours
  page.put(3, 0, ' ', 0x12);  // blank on blue: only the background
  page.put(79, 24, 'Z', 0x07);
  page.vga.set_cursor(5, 0);
  page.vga.set_cursor_type(6, 7);
  ScreenWriter w({ColorMode::truecolor, false});
  w.set_unwritten_cell(80, 25);
  std::string out;
  w.draw(page.grid(), 1, 1, out);
  EXPECT_NE(out.find("\x1b[0;1;33;40mA\x1b[32mB\x1b[0;32;40mC\x1b[44m "), std::string::npos) << out;
  EXPECT_EQ(out.find('Z'), std::string::npos);   // it would scroll the screen
  EXPECT_EQ(out.find(" q"), std::string::npos);  // no cursor shapes
  EXPECT_NE(out.find("\x1b[?25h"), std::string::npos);
}

TEST(TerminalWriter, ABudgetSendsTheCursorRowFirstAndTheRestLater) {
  Page page;
  ScreenWriter w({ColorMode::truecolor, false});
  std::string out;
  w.draw(page.grid(), 1, 1, out);
  for (int x = 0; x < 40; ++x) page.put(x, 0, 'a', 0x07);
  page.put(0, 9, 'k', 0x07);
  page.vga.set_cursor(1, 9);
  page.vga.set_cursor_type(6, 7);
  out.clear();
  EXPECT_FALSE(w.draw(page.grid(), 1, 1, out, 16));
  EXPECT_EQ(out.substr(0, 7), "\x1b[10;1H");
  EXPECT_NE(out.find('k'), std::string::npos);
  std::string rest;
  while (!w.draw(page.grid(), 1, 1, rest, 16)) {
  }
  EXPECT_EQ(std::count(out.begin(), out.end(), 'a') + std::count(rest.begin(), rest.end(), 'a'),
            40);
  EXPECT_EQ(rest.find('k'), std::string::npos);  // nothing sent twice
  out.clear();
  EXPECT_TRUE(w.draw(page.grid(), 1, 1, out, 16));
  EXPECT_EQ(out, "");
}

TEST(TerminalWriter, CursorShownAtItsPlaceAndHidden) {
  Page page;
  page.vga.set_cursor(4, 2);
  page.vga.set_cursor_type(13, 14);
  ScreenWriter w;
  std::string out;
  w.draw(page.grid(), 1, 1, out);
  const auto at = out.rfind("\x1b[3;5H");
  ASSERT_NE(at, std::string::npos);
  EXPECT_NE(out.find("\x1b[?25h", at), std::string::npos);
  out.clear();
  page.vga.set_cursor_type(0x20, 0x20);
  w.draw(page.grid(), 1, 1, out);
  EXPECT_EQ(out, "\x1b[?25l");
}

TEST(TerminalWriter, NearestColours) {
  EXPECT_EQ(nearest_16(0xAA0000), 4);
  EXPECT_EQ(nearest_16(0xFEFEFE), 15);
  EXPECT_EQ(nearest_256(0x000000), 16);
  EXPECT_EQ(nearest_256(0xFFFFFF), 231);
  EXPECT_EQ(nearest_256(0x808080), 244);
}

}  // namespace
}  // namespace hosts::terminal

namespace hosts::terminal {
namespace {

TEST(TerminalGraphics, Mode13hBecomesHalfBlocksAt4To3) {
  pc::Vga vga;
  vga.set_mode(0x13);
  // Colour 1 above a line through the middle of the picture, colour 4 below;
  // the default palette has them as blue and red.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      vga.a000()[static_cast<std::uint16_t>(y * 320 + x)] = y < 100 ? 1 : 4;
  Grid g;
  build_graphics_grid(vga, 120, 30, g);
  EXPECT_EQ(g.height, 30);
  EXPECT_EQ(g.width, 80);  // 30 rows of two pixels, 4:3
  EXPECT_TRUE(g.graphics);
  const Cell& top = g.at(10, 2);
  EXPECT_EQ(top.glyph, U' ');  // both halves alike: a blank cell in the background colour
  EXPECT_EQ(top.bg, 0x0000AAu);
  const Cell& bottom = g.at(10, 27);
  EXPECT_EQ(bottom.bg, 0xAA0000u);
  // A narrow terminal: the width limits the picture.
  build_graphics_grid(vga, 40, 30, g);
  EXPECT_EQ(g.width, 40);
  EXPECT_EQ(g.height, 15);
}

}  // namespace
}  // namespace hosts::terminal
