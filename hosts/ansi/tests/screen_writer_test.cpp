#include "hosts/ansi/screen_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "ansi_screen.h"
#include "hosts/ansi/colour_reduction.h"
#include "hosts/ansi/screen_model.h"
#include "pc/text_page.h"
#include "pc/vga.h"
#include "sgr_lists.h"

namespace hosts::ansi {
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

// A budget cuts a cell between its move, its colours and its glyph: what
// goes ahead of the next draw (an echo) is one sequence at most.
TEST(TerminalWriter, ABudgetStopsBetweenACellsMoveColoursAndGlyph) {
  Page page;
  ScreenWriter w({ColorMode::truecolor, false});
  std::string out = w.clear_sequence();
  w.cleared();
  w.draw(page.grid(), 1, 1, out);
  page.put(40, 23, 'X', 0x1F);
  std::vector<std::string> draws;
  for (bool done = false; !done;) {
    ASSERT_LT(draws.size(), 10u);
    out.clear();
    done = w.draw(page.grid(), 1, 1, out, 8);
    draws.push_back(out);
  }
  ASSERT_GE(draws.size(), 3u);
  EXPECT_EQ(draws[0], "\x1b[24;41H");
  EXPECT_EQ(draws[1], "\x1b[0;1;37;44m");  // past the budget, as the first
  EXPECT_EQ(draws[2].substr(0, 1), "X");
}

// Where the terminal resets to light grey on black, going back to it is
// the reset alone, and other resets send only the colours that differ.
TEST(TerminalWriter, Cp437ResetToLightGreyIsTheResetAlone) {
  Page page;
  page.put(0, 0, 'A', 0x0F);
  page.put(1, 0, 'B', 0x07);  // bold goes: the reset alone
  page.put(2, 0, 'C', 0x0E);
  page.put(3, 0, 'D', 0x12);  // green on blue
  WriterOptions o{ColorMode::c16, false};
  o.reset_to_light_grey = true;
  ScreenWriter w(o);
  std::string out = w.clear_sequence();
  w.cleared();
  w.draw(page.grid(), 1, 1, out);
  EXPECT_NE(out.find("\x1b[0;1mA\x1b[0mB\x1b[1;33mC\x1b[0;32;44mD"), std::string::npos) << out;
}

// A slow line's draws: each within its budget but for one sequence, and
// what the terminal shows in the end is the page, whatever the budget cut
// (colours, bold and blink as they changed), with both colours after a
// reset or, where the terminal resets to light grey, only those that differ.
TEST(TerminalWriter, BudgetedBbsDrawsStayWithinTheBudgetAndEndRight) {
  for (const bool light_grey : {false, true})
    for (const std::size_t budget : {1u, 8u, 9u, 16u, 40u}) {
      SCOPED_TRACE(std::to_string(budget) + (light_grey ? " light grey" : ""));
      Page page;
      WriterOptions o{ColorMode::truecolor, false};
      o.reset_to_light_grey = light_grey;
      ScreenWriter w(o);
      w.set_unwritten_cell(80, 25);
      testkit::AnsiScreen screen(80, 25);
      std::string out = w.clear_sequence();
      w.cleared();
      w.draw(page.grid(), 1, 1, out);
      screen.feed(out);
      std::size_t longest = 0;
      for (int step = 0; step < 3; ++step) {
        for (int i = 0; i < 60; ++i) {
          const int x = (i * 7 + step * 13) % 80, y = (i * 3 + step) % 25;
          page.put(x, y, static_cast<std::uint8_t>('A' + (i + step) % 26),
                   static_cast<std::uint8_t>(0x01 + (i * 37 + step * 11) % 0xFE));
        }
        for (int draws = 0;; ++draws) {
          ASSERT_LT(draws, 2000);
          out.clear();
          const bool done = w.draw(page.grid(), 1, 1, out, budget);
          longest = std::max(longest, out.size());
          screen.feed(out);
          if (done) break;
        }
      }
      EXPECT_LE(longest, std::max<std::size_t>(budget, 14));
      int differ = 0;
      for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 80; ++x) {
          if (x == 79 && y == 24) continue;
          const Grid g = page.grid();
          const Cell& c = g.at(x, y);
          const std::uint8_t attr = static_cast<std::uint8_t>(
              nearest_16(c.fg) | (nearest_16(c.bg) & 7) << 4 | (c.blink ? 0x80 : 0));
          const bool blank = c.cp437 == ' ' || c.cp437 == 0;
          const std::uint8_t seen = blank ? 0x70 : 0xFF;
          if (screen.ch(x, y) != (blank ? ' ' : c.cp437) ||
              (screen.attr(x, y) & seen) != (attr & seen))
            ++differ;
        }
      EXPECT_EQ(differ, 0);
    }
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
}  // namespace hosts::ansi

namespace hosts::ansi {
namespace {

using testkit::sgr_lists;

// Whether every SGR in `out` uses only the 16 colours' codes (and 0, 1, 5, 7).
bool only_16_colour_codes(const std::string& out) {
  for (const auto& list : sgr_lists(out)) {
    for (int v : list) {
      const bool colour16 = (v >= 30 && v <= 37) || (v >= 40 && v <= 47) || (v >= 90 && v <= 97) ||
                            (v >= 100 && v <= 107);
      if (!colour16 && v != 0 && v != 1 && v != 5 && v != 7) return false;
    }
  }
  return true;
}

// Mode 13h with a gradient through many of the 256 colours.
pc::Vga gradient_picture() {
  pc::Vga vga;
  vga.set_mode(0x13);
  std::uint8_t rgb[256 * 3];
  for (int i = 0; i < 256; ++i) {
    rgb[i * 3] = static_cast<std::uint8_t>(i >> 2);
    rgb[i * 3 + 1] = static_cast<std::uint8_t>((255 - i) >> 2);
    rgb[i * 3 + 2] = static_cast<std::uint8_t>((i * 4 & 255) >> 2);
  }
  vga.set_dac_block(0, 256, rgb);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      vga.a000()[static_cast<std::uint16_t>(y * 320 + x)] = static_cast<std::uint8_t>(x + y);
  return vga;
}

TEST(TerminalGraphics, PicturesKeepToTheChosenColours) {
  const pc::Vga vga = gradient_picture();
  Grid g;
  build_graphics_grid(vga, 80, 25, g);
  for (ColorMode mode : {ColorMode::c16, ColorMode::palette}) {
    ScreenWriter w({mode, true});
    std::string out;
    w.draw(g, 1, 1, out);
    EXPECT_TRUE(only_16_colour_codes(out)) << static_cast<int>(mode);
    std::set<std::vector<int>> styles;
    for (const auto& l : sgr_lists(out)) styles.insert(l);
    EXPECT_GT(styles.size(), 8u) << "a gradient shows in many of the 16";
  }
  ScreenWriter w256({ColorMode::c256, true});
  std::string out;
  w256.draw(g, 1, 1, out);
  for (const auto& list : sgr_lists(out)) {
    for (std::size_t k = 0; k + 1 < list.size(); ++k)
      if (list[k] == 38 || list[k] == 48) {
        EXPECT_EQ(list[k + 1], 5) << out;
      }
  }
}

TEST(TerminalGraphics, A16ColourFadeStepsThroughTheColoursToBlack) {
  pc::Vga vga = gradient_picture();
  std::uint8_t start[256 * 3];
  std::copy(vga.dac().begin(), vga.dac().begin() + 256 * 3, start);
  ScreenWriter w({ColorMode::c16, true});
  Grid g;
  std::set<std::vector<int>> seen;
  std::string last;
  for (int step = 8; step >= 0; --step) {
    std::uint8_t rgb[256 * 3];
    for (int i = 0; i < 256 * 3; ++i) rgb[i] = static_cast<std::uint8_t>(start[i] * step / 8);
    vga.set_dac_block(0, 256, rgb);
    build_graphics_grid(vga, 80, 25, g);
    w.invalidate();
    last.clear();
    w.draw(g, 1, 1, last);
    ASSERT_TRUE(only_16_colour_codes(last)) << "step " << step;
    for (const auto& l : sgr_lists(last)) seen.insert(l);
  }
  // The last step is black through and through.
  for (const auto& l : sgr_lists(last)) EXPECT_EQ(l, (std::vector<int>{0, 40})) << last;
  EXPECT_GT(seen.size(), 12u);
}

TEST(TerminalGraphics, PaletteModeGivesTheTerminalItsColoursBackForAPicture) {
  for (PaletteStyle style : {PaletteStyle::osc4, PaletteStyle::linux_console}) {
    Page page;
    page.put(0, 0, 'A', 0x07);
    std::uint8_t red[3] = {63, 0, 0};
    page.vga.set_dac_block(7, 1, red);
    WriterOptions o;
    o.colors = ColorMode::palette;
    o.palette = style;
    ScreenWriter w(o);
    std::string out;
    w.draw(page.grid(), 1, 1, out);
    const bool linux_style = style == PaletteStyle::linux_console;
    EXPECT_NE(out.find(linux_style ? "\x1b]P7ff0000" : "\x1b]4;7;rgb:ff/00/00\x1b\\"),
              std::string::npos)
        << out;
    Grid g;
    build_graphics_grid(gradient_picture(), 80, 25, g);
    out.clear();
    w.draw(g, 1, 1, out);
    EXPECT_EQ(out.rfind(linux_style ? "\x1b]R" : "\x1b]104\x1b\\", 0), 0u) << out;
    EXPECT_EQ(w.palette_reset(), "");  // nothing left to put back
  }
}

TEST(TerminalGraphics, TheLinuxConsoleDrawsPicturesInItsSixteenColours) {
  WriterOptions o;
  o.colors = ColorMode::palette;
  o.palette = PaletteStyle::linux_console;
  o.graphics_palette = true;  // asked for, but its palette has 16 entries
  ScreenWriter w(o);
  EXPECT_FALSE(w.indexed_graphics());
  Grid g;
  build_graphics_grid(gradient_picture(), 80, 25, g, w.indexed_graphics());
  std::string out;
  w.draw(g, 1, 1, out);
  EXPECT_TRUE(only_16_colour_codes(out)) << out;
  EXPECT_EQ(out.find("\x1b]P"), std::string::npos) << out;
}

TEST(TerminalMono, BoldReverseAndLitHalvesWithoutColours) {
  Page page;
  page.put(0, 0, 'A', 0x0F);  // bright white on black: bold
  page.put(1, 0, 'B', 0x70);  // black on light grey: reversed
  page.put(2, 0, 'C', 0x11);  // blue on blue: not seen
  page.put(3, 0, ' ', 0x70);  // a light background alone: reversed
  ScreenWriter w({ColorMode::mono, true});
  std::string out;
  w.draw(page.grid(), 1, 1, out);
  EXPECT_NE(out.find("\x1b[0;1mA"), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b[0;7mB"), std::string::npos) << out;
  EXPECT_EQ(out.find('C'), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b[0;7m "), std::string::npos) << out;
  for (const auto& l : sgr_lists(out))
    for (int v : l) EXPECT_TRUE(v == 0 || v == 1 || v == 5 || v == 7) << out;
  // A picture: dark above, lit below, as a lower half block with no colour.
  pc::Vga vga;
  vga.set_mode(0x13);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      vga.a000()[static_cast<std::uint16_t>(y * 320 + x)] = y < 100 ? 0 : 15;
  Grid g;
  build_graphics_grid(vga, 80, 25, g);  // the middle in row 13, between its halves
  out.clear();
  w.draw(g, 1, 1, out);
  const std::string lower = "\xe2\x96\x84", full = "\xe2\x96\x88";  // ▄ █
  const auto at = [&](int row) { return out.find("\x1b[" + std::to_string(row) + ";"); };
  ASSERT_NE(out.find(full), std::string::npos);
  EXPECT_EQ(out.find(full), out.find(full, at(14))) << "no lit cells above row 14";
  EXPECT_GT(out.find(lower), at(13));
  EXPECT_LT(out.find(lower), at(14));
  for (const auto& l : sgr_lists(out)) EXPECT_EQ(l, std::vector<int>{0}) << out;
}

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
}  // namespace hosts::ansi
