// The console host's plain parts: the console's key events as keystrokes
// (through the one key policy), the text page as console cells, and the
// rectangles a draw writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/console/console_cells.h"
#include "hosts/console/console_keys.h"
#include "pc/scancodes.h"
#include "pc/text_page.h"
#include "pc/vga.h"

namespace hosts::console {
namespace {

namespace sc = pc::scan;
using platform::ConsoleKeyEvent;

// The expected keystroke; ext is set for the grey keys, which share a scan code with the keypad.
Keystroke key(std::uint8_t scan, std::uint8_t ascii, bool ext = false) {
  return {Keystroke::Kind::key, scan, ascii, ext};
}

// A key press with NumLock on. Modifiers, repeat count and release are left at the struct's
// defaults, so a case sets just what it is about.
ConsoleKeyEvent event(std::uint16_t vk, char16_t ch, bool enhanced = false) {
  ConsoleKeyEvent e;
  e.virtual_key = vk;
  e.ch = ch;
  e.enhanced = enhanced;
  e.num_lock = true;
  return e;
}

TEST(ConsoleKeys, EventsGiveThePcKeystrokes) {
  struct Case {
    const char* name;
    ConsoleKeyEvent event;
    std::vector<Keystroke> expected;
  };
  // Control characters arrive ready made (Ctrl+A is 1), while Alt+D still carries its 'd', which
  // the expected keystroke replaces with 0.
  ConsoleKeyEvent ctrl_c = event(0x43, 3), ctrl_a = event(0x41, 1), alt_d = event(0x44, 'd');
  ctrl_c.left_ctrl = ctrl_a.left_ctrl = alt_d.left_alt = true;
  // AltGr comes in as left Ctrl plus right Alt. The '@' must survive, so this pair may not be
  // taken for either Ctrl or Alt.
  ConsoleKeyEvent alt_gr_q = event(0x51, '@'), shift_tab = event(0x09, 9);
  alt_gr_q.left_ctrl = alt_gr_q.right_alt = true;
  shift_tab.shift = true;
  // 0x24 is the Home key's code. Without the enhanced flag it is the keypad's 7 with NumLock off,
  // so the scan code is the same as grey Home's but ext stays false.
  ConsoleKeyEvent keypad_7_off = event(0x24, 0), repeated = event(0x41, 'a');
  keypad_7_off.num_lock = false;
  repeated.repeat = 3;
  // Letting go of Alt (0x12) with a character in the event ends a code typed on the keypad. It is
  // the one release that must give a keystroke; the plain release of A gives none.
  ConsoleKeyEvent released = event(0x41, 'a'), alt_composed = event(0x12, u'\u00EB');
  released.down = false;
  alt_composed.down = false;
  ConsoleKeyEvent alt_enter = event(0x0D, 13);
  alt_enter.left_alt = true;
  // An empty list means the event must give nothing. A character with no key behind it gets scan
  // code 0, and one that CP437 lacks is dropped whole.
  const std::vector<Case> cases = {
      {"letter", event(0x41, 'a'), {key(sc::letter('a'), 'a')}},
      {"Esc without a character", event(0x1B, 0), {key(sc::esc, 27)}},
      {"Enter", event(0x0D, 13), {key(sc::enter, 13)}},
      {"keypad Enter is the main one", event(0x0D, 13, true), {key(sc::enter, 13)}},
      {"grey Up", event(0x26, 0, true), {key(sc::up, 0, true)}},
      {"grey Home", event(0x24, 0, true), {key(sc::home, 0, true)}},
      {"grey End", event(0x23, 0, true), {key(sc::end, 0, true)}},
      {"grey Delete", event(0x2E, 0, true), {key(sc::del, 0, true)}},
      {"keypad 7, NumLock off", keypad_7_off, {key(sc::home, 0)}},
      {"keypad 7, NumLock on", event(0x67, '7'), {key(sc::home, '7')}},
      {"keypad minus", event(0x6D, '-'), {key(sc::kp_minus, '-')}},
      {"main minus", event(0xBD, '-'), {key(sc::minus, '-')}},
      {"keypad plus", event(0x6B, '+'), {key(sc::kp_plus, '+')}},
      {"keypad /", event(0x6F, '/', true), {key(sc::slash, '/', true)}},
      {"F1", event(0x70, 0), {key(sc::function_key(1), 0)}},
      {"F12", event(0x7B, 0), {key(sc::function_key(12), 0)}},
      {"Ctrl+A", ctrl_a, {key(sc::letter('a'), 1)}},
      {"Alt+D", alt_d, {key(sc::letter('d'), 0)}},
      {"Shift+Tab", shift_tab, {key(sc::tab, 0)}},
      {"AltGr types its character", alt_gr_q, {key(sc::letter('q'), '@')}},
      {"a character in CP437", event(0xBA, u'\u00EB'), {key(sc::semicolon, 0x89)}},
      {"a character without a key", event(0, u'\u00EB'), {key(0, 0x89)}},
      {"a character CP437 lacks", event(0, u'\u20AC'), {}},
      {"repeats", repeated, {key(0x1E, 'a'), key(0x1E, 'a'), key(0x1E, 'a')}},
      {"a release", released, {}},
      {"Alt and the keypad compose", alt_composed, {key(0, 0x89)}},
      {"a shift key", event(0x10, 0), {}},
      // The console's break is the control handler's.
      {"Ctrl+C is no key", ctrl_c, {}},
      {"Alt+Enter is the console's", alt_enter, {}},
  };
  for (const Case& c : cases) {
    std::vector<Keystroke> got;
    keystrokes_of(c.event, got);
    // The whole list is compared, so a surplus or missing repeat fails too; the name tells which
    // case it was.
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

// Attributes hold the background in the high four bits, whose top bit means blink. 0x8E is thus
// blinking yellow on black: the blink bit is taken off, leaving 0x0E in both phases, and the
// character gives way to a blank in the off phase.
TEST(ConsoleCells, TextPageCellForCellWithTheBlinkAsTheConsoleShowsIt) {
  pc::Vga vga;
  vga.set_mode(3);
  // The page writes into the adapter's own text memory, which is how text_cells, given only vga,
  // sees what is put below.
  const pc::TextPage page(vga.b800());
  // Columns and rows count from 1 here, so (1, 1) becomes cell 0.
  page.put(1, 1, 0xC9, 0x1F);  // a frame corner, bright white on blue
  page.put(2, 1, 'B', 0x8E);   // blinking yellow on black
  page.put(3, 1, 0, 0x70);     // NUL shows blank
  std::vector<platform::ConsoleCell> on, off;
  text_cells(vga, true, on);
  text_cells(vga, false, off);
  // 80 x 25 cells. It is an ASSERT because the lines below index into the vectors.
  ASSERT_EQ(on.size(), 2000u);
  EXPECT_EQ(on[0], (platform::ConsoleCell{u'\u2554', 0x1F}));
  EXPECT_EQ(on[1], (platform::ConsoleCell{u'B', 0x0E}));  // no bright background
  EXPECT_EQ(off[1], (platform::ConsoleCell{u' ', 0x0E}));
  EXPECT_EQ(on[2], (platform::ConsoleCell{u' ', 0x70}));
  // A cell that does not blink is the same in both phases.
  EXPECT_EQ(off[0], on[0]);
}

// Each cell stacks two pixels: U+2580 fills the upper half with fg, and bg shows below. The
// attribute is background times 16 plus foreground, so white (15) over blue (1) gives 0x1F.
TEST(ConsoleCells, PictureInTheNearestOfTheSixteenColours) {
  ansi::Grid grid;
  grid.width = 3;
  grid.height = 1;
  grid.cells.resize(3);
  grid.cells[0].fg = 0xF0F0F0, grid.cells[0].bg = 0x0000A0;  // near white over near blue
  grid.cells[1].fg = 0xAA0000, grid.cells[1].bg = 0xB00808;  // two reds the same one
  grid.cells[2].fg = 0x000000, grid.cells[2].bg = 0xFFFF55;  // black over yellow
  std::vector<platform::ConsoleCell> cells;
  picture_cells(grid, cells);
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(cells[0], (platform::ConsoleCell{u'\u2580', 0x1F}));
  // Both halves come out as colour 4, so a blank with 0x44 does for the cell.
  EXPECT_EQ(cells[1], (platform::ConsoleCell{u' ', 0x44}));
  // Yellow is 14, a bright background: pictures use all four background bits, unlike the text page
  // above.
  EXPECT_EQ(cells[2], (platform::ConsoleCell{u'\u2580', 0xE0}));
}

// Rectangles are column, row, width, height, on a 4 x 4 screen.
TEST(ConsoleCells, ChangedRectanglesCoverTheChangesOnly) {
  const int w = 4;
  const std::vector<platform::ConsoleCell> blank(16);
  auto with = [&](std::vector<std::pair<int, int>> cells) {
    std::vector<platform::ConsoleCell> v = blank;
    for (auto [x, y] : cells) v[static_cast<std::size_t>(y * w + x)].ch = u'x';
    return v;
  };
  // With no earlier cells to compare against, the whole screen is written.
  EXPECT_EQ(changed_rects({}, blank, w), (std::vector<CellRect>{{0, 0, 4, 4}}));
  EXPECT_TRUE(changed_rects(blank, blank, w).empty());
  EXPECT_EQ(changed_rects(blank, with({{2, 1}}), w), (std::vector<CellRect>{{2, 1, 1, 1}}));
  // Rows next to each other go together; a row without changes parts them.
  EXPECT_EQ(changed_rects(blank, with({{1, 0}, {3, 1}, {0, 3}}), w),
            (std::vector<CellRect>{{1, 0, 3, 2}, {0, 3, 1, 1}}));
  // A change in the very last cell: the rectangle still open when the rows run out must be given
  // too.
  EXPECT_EQ(changed_rects(blank, with({{3, 3}}), w), (std::vector<CellRect>{{3, 3, 1, 1}}));
}

TEST(ConsoleCells, CursorHeight) {
  EXPECT_EQ(cursor_percent(14, 15), 12);  // the underline
  EXPECT_EQ(cursor_percent(0, 15), 100);  // the block
  EXPECT_EQ(cursor_percent(15, 15), 6);
}

}  // namespace
}  // namespace hosts::console
