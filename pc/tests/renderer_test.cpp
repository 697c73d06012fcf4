// The renderer: text cells against a checked-in picture of a test pattern
// (ninth dot, cursor phase, blink phase), and mode 13h scan lines with the
// split line and start address.
#include "pc/renderer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "pc/text_page.h"

namespace {

using pc::Vga;

constexpr std::uint32_t rgb(int r, int g, int b) {
  return static_cast<std::uint32_t>(r << 16 | g << 8 | b);
}

TEST(Renderer, WidensSixBitDacValuesByRounding) {
  const std::pair<int, int> cases[] = {{0, 0},    {1, 4},    {21, 85},  {31, 125},
                                       {32, 130}, {42, 170}, {62, 251}, {63, 255}};
  for (auto [v, want] : cases) EXPECT_EQ(pc::widen6(static_cast<std::uint8_t>(v)), want) << v;
}

// Test pattern, row 0 of the text page, cursor on cell 0 (lines 13..14):
//   'A' grey on black | 0xC4 yellow on blue | 0xB3 white on red |
//   0xDB green on black | 'B' blinking yellow on black | 'C' blinking blue on grey (0xF1) |
//   0xDF and 0xB2 grey on black (the ends of the ninth-dot range: repeats, does not)
void draw_pattern(Vga& vga) {
  vga.set_mode(3);
  const std::uint8_t cells[] = {'A', 0x07, 0xC4, 0x1E, 0xB3, 0x4F, 0xDB, 0x02,
                                'B', 0x8E, 'C',  0xF1, 0xDF, 0x07, 0xB2, 0x07};
  vga.b800().write(0, cells, sizeof cells);
  vga.set_cursor(0, 0);
}

// The pattern's 72 x 16 dots as letters, one per default text colour.
std::string picture(const pc::Frame& f, int width = 72) {
  const std::map<std::uint32_t, char> legend = {
      {rgb(0, 0, 0), '.'},       {rgb(0, 0, 170), 'b'},     {rgb(0, 170, 0), 'g'},
      {rgb(170, 0, 0), 'r'},     {rgb(170, 170, 170), '7'}, {rgb(255, 255, 85), 'Y'},
      {rgb(255, 255, 255), 'W'},
  };
  std::string s;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto it = legend.find(f.at(x, y));
      s += it == legend.end() ? '?' : it->second;
    }
    s += '\n';
  }
  return s;
}

TEST(Renderer, TextPatternMatchesFixtureInEachPhase) {
  Vga vga;
  draw_pattern(vga);
  std::string got;
  for (int frame : {0, 8, 16}) {
    const pc::Frame f = pc::render(vga, static_cast<std::uint64_t>(frame));
    ASSERT_EQ(f.width, 720);
    ASSERT_EQ(f.height, 400);
    got += "frame " + std::to_string(frame) + "\n" + picture(f);
  }
  const std::string path = std::string(BBS_TEST_DATA) + "/text_pattern.txt";
  std::ifstream in(path);
  std::stringstream want;
  want << in.rdbuf();
  if (got != want.str()) {
    std::ofstream("text_pattern.actual.txt") << got;
    FAIL() << "rendered pattern differs from " << path << " (actual in text_pattern.actual.txt):\n"
           << got;
  }
}

// Glyphs whose shapes are the VGA ROM's own, drawn grey on black (the ninth
// dot blank): the minus seven dots wide, the zero with its dotted centre,
// the at sign, the top half of the integral.
TEST(Renderer, RomGlyphShapes) {
  const std::uint8_t codes[] = {'-', '0', '@', 0xF4};
  const char* const rows[16][4] = {
      {"........", "........", "........", "........"},
      {"........", "........", "........", "........"},
      {"........", "..7777..", "........", "....777."},
      {"........", ".77..77.", ".77777..", "...77.77"},
      {"........", "77....77", "77...77.", "...77.77"},
      {"........", "77....77", "77...77.", "...77..."},
      {"........", "77.77.77", "77.7777.", "...77..."},
      {"7777777.", "77.77.77", "77.7777.", "...77..."},
      {"........", "77....77", "77.7777.", "...77..."},
      {"........", "77....77", "77.777..", "...77..."},
      {"........", ".77..77.", "77......", "...77..."},
      {"........", "..7777..", ".77777..", "...77..."},
      {"........", "........", "........", "...77..."},
      {"........", "........", "........", "...77..."},
      {"........", "........", "........", "...77..."},
      {"........", "........", "........", "...77..."},
  };
  Vga vga;
  vga.set_mode(3);
  for (int i = 0; i < 4; ++i) {
    vga.b800()[static_cast<std::uint16_t>(i * 2)] = codes[i];
    vga.b800()[static_cast<std::uint16_t>(i * 2 + 1)] = 0x07;
  }
  vga.set_cursor(40, 12);
  std::string want;
  for (const auto& row : rows) {
    for (const char* cell : row) want += std::string(cell) + ".";
    want += "\n";
  }
  EXPECT_EQ(picture(pc::render(vga, 0), 36), want);
}

TEST(Renderer, NinthDotCursorAndBlinkRules) {
  Vga vga;
  draw_pattern(vga);
  const pc::Frame on = pc::render(vga, 0);    // cursor on, blink on
  const pc::Frame off = pc::render(vga, 24);  // cursor off, blink off
  const std::uint32_t blue = rgb(0, 0, 170), yellow = rgb(255, 255, 85), red = rgb(170, 0, 0);
  const std::uint32_t grey = rgb(170, 170, 170), black = 0;
  // 0xC4's line runs into the ninth dot; 0xB3's ninth dot stays background.
  int line_rows = 0;
  for (int y = 0; y < 16; ++y) {
    EXPECT_EQ(on.at(9 + 8, y), on.at(9 + 7, y)) << y;
    line_rows += on.at(9 + 8, y) == yellow;
    EXPECT_EQ(on.at(18 + 8, y), red) << y;
    EXPECT_EQ(on.at(27 + 8, y), rgb(0, 170, 0)) << y;  // full block: nine dots
  }
  EXPECT_GT(line_rows, 0);
  // The cursor covers lines 13 and 14 of its cell in the foreground colour.
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(on.at(x, 13), grey);
    EXPECT_EQ(on.at(x, 14), grey);
    EXPECT_EQ(on.at(x, 15), black);
    EXPECT_EQ(off.at(x, 13), black);
  }
  // Blinking characters vanish into the background, which has three bits only.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 9; ++x) {
      EXPECT_EQ(off.at(36 + x, y), black);
      EXPECT_EQ(off.at(45 + x, y), grey);
    }
  EXPECT_EQ(on.at(45, 0), grey);  // 'C' background: 7, not 15
  int blue_dots = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 9; ++x) blue_dots += on.at(45 + x, y) == blue;
  EXPECT_GT(blue_dots, 10);

  // A hidden cursor never shows; eight-dot cells make 640 dots.
  vga.set_cursor_type(0x20, 0x20);
  EXPECT_EQ(pc::render(vga, 0).at(0, 13), black);
  const pc::Frame narrow = pc::render(vga, 0, {.eight_dot_cells = true});
  EXPECT_EQ(narrow.width, 640);
  EXPECT_EQ(narrow.at(8, 8), narrow.at(9 + 8, 8) == 0 ? 0u : blue);  // cell 1 starts at 8
}

TEST(Renderer, FontHasBlankCellsAndSolidBlocks) {
  const std::uint8_t* font = pc::font8x16();
  for (int line = 0; line < 16; ++line) {
    EXPECT_EQ(font[0x20 * 16 + line], 0);
    EXPECT_EQ(font[0x00 * 16 + line], 0);
    EXPECT_EQ(font[0xDB * 16 + line], 0xFF);
    // The half blocks split the cell between them, as in the VGA ROM (7 lines over 9).
    EXPECT_EQ(font[0xDF * 16 + line] ^ font[0xDC * 16 + line], 0xFF) << line;
  }
}

// Mode 13h: memory row r from offset 0 holds colour r + 1; the DAC gives every
// value its own colour.  The intro's slides point the start address at
// 0x7FFF, memory never written, so the top part shows colour 0.
class SplitScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    vga.set_mode(0x13);
    for (int r = 0; r < 200; ++r)
      for (int x = 0; x < 320; ++x)
        vga.a000()[static_cast<std::uint16_t>(r * 320 + x)] = static_cast<std::uint8_t>(r + 1);
    pc::Palette p{};
    for (int i = 0; i < 256; ++i) {
      p[static_cast<std::size_t>(i * 3)] = static_cast<std::uint8_t>(i & 63);
      p[static_cast<std::size_t>(i * 3 + 1)] = static_cast<std::uint8_t>(i >> 6);
    }
    vga.set_dac_block(0, 256, p.data());
  }
  void set_crtc(std::uint8_t index, std::uint8_t value) {
    vga.out8(0x3D4, index);
    vga.out8(0x3D5, value);
  }
  void set_split(int line) {
    set_crtc(0x18, static_cast<std::uint8_t>(line));
    set_crtc(0x07, static_cast<std::uint8_t>(0x0F | (line & 0x100) >> 4));
    set_crtc(0x09, static_cast<std::uint8_t>(0x01 | (line & 0x200) >> 3));
  }
  static std::uint32_t colour(int v) { return rgb(pc::widen6(v & 63), pc::widen6(v >> 6), 0); }
  // -1: colour 0 (the area above the split); else the memory row shown.
  void expect_rows(const pc::Frame& f, const std::map<int, int>& rows) {
    for (auto [scan, row] : rows) {
      const std::uint32_t want = row < 0 ? colour(0) : colour(row + 1);
      for (int x : {0, 1, 320, 639})
        EXPECT_EQ(f.at(x, scan), want) << "scan " << scan << " x " << x;
    }
  }
  Vga vga;
};

TEST_F(SplitScreen, SplitLinesShowMemoryFromOffsetZeroBelowTheLine) {
  set_crtc(0x0C, 0x7F);
  set_crtc(0x0D, 0xFF);
  struct Case {
    int split;
    std::map<int, int> rows;
  };
  const Case cases[] = {
      {0, {{0, -1}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {200, 99}, {398, 198}, {399, 199}}},
      {2, {{0, -1}, {1, -1}, {2, -1}, {3, 0}, {4, 0}, {5, 1}, {399, 198}}},
      {398, {{0, -1}, {200, -1}, {397, -1}, {398, -1}, {399, 0}}},
      {400, {{0, -1}, {1, -1}, {200, -1}, {398, -1}, {399, -1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.split);
    set_split(c.split);
    ASSERT_EQ(vga.line_compare(), c.split);
    const pc::Frame f = pc::render(vga, 0);
    ASSERT_EQ(f.width, 640);
    ASSERT_EQ(f.height, 400);
    expect_rows(f, c.rows);
    // Below the split every scan line shows the next memory row every second line.
    for (int s = c.split + 1; s < 400; ++s)
      ASSERT_EQ(f.at(5, s), colour((s - c.split - 1) / 2 + 1)) << s;
    for (int s = 0; s <= c.split && s < 400; ++s) ASSERT_EQ(f.at(5, s), colour(0)) << s;
  }
}

TEST_F(SplitScreen, StartAddressScrollsTheTopAndMemoryBeyondTheWindowIsBlack) {
  // No split, start 0: scan line s shows row s / 2, pixels doubled.
  vga.a000()[5] = 0xF0;
  pc::Frame f = pc::render(vga, 0);
  expect_rows(f, {{0, 0}, {1, 0}, {2, 1}, {399, 199}});
  EXPECT_EQ(f.at(10, 0), colour(0xF0));
  EXPECT_EQ(f.at(11, 1), colour(0xF0));
  EXPECT_EQ(f.at(12, 0), colour(1));

  // Start address 80 (x 4 bytes = one row of 320).
  set_crtc(0x0D, 80);
  expect_rows(pc::render(vga, 0), {{0, 1}, {1, 1}, {396, 199}});

  // Start 16000 (byte 64000): the first row reads the window's last 1536 bytes,
  // everything past 65535 reads 0.
  for (int x = 0; x < 320; ++x) vga.a000()[static_cast<std::uint16_t>(64000 + x)] = 0x77;
  set_crtc(0x0C, 16000 >> 8);
  set_crtc(0x0D, 16000 & 0xFF);
  f = pc::render(vga, 0);
  EXPECT_EQ(f.at(0, 0), colour(0x77));
  EXPECT_EQ(f.at(639, 1), colour(0x77));
  expect_rows(f, {{10, -1}, {399, -1}});

  // With a split at 100 the lower part still starts at offset 0.
  set_split(100);
  expect_rows(pc::render(vga, 0), {{100, -1}, {101, 0}, {103, 1}, {399, 149}});
}

}  // namespace

namespace {

bool same_picture(const pc::Frame& a, const pc::Frame& b) {
  return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

// Each change to the VGA state that the picture shows must change the
// renderer's inputs too: a host that skips frames by them would otherwise
// keep showing a stale picture.
TEST(FrameInputs, EveryChangeThePictureShowsChangesTheInputs) {
  auto set_crtc = [](Vga& vga, std::uint8_t index, std::uint8_t value) {
    vga.out8(0x3D4, index);
    vga.out8(0x3D5, value);
  };
  auto text = [](Vga& vga) {
    draw_pattern(vga);
    vga.set_cursor_type(13, 14);
  };
  auto graphics = [](Vga& vga) {
    vga.set_mode(0x13);
    for (int i = 0; i < 320 * 200; ++i) vga.a000()[static_cast<std::uint16_t>(i)] = i % 251;
  };
  struct Case {
    const char* name;
    std::function<void(Vga&)> base, change;
  };
  const Case cases[] = {
      {"a character", text, [](Vga& v) { pc::TextPage(v.b800()).char_at(80, 25) = 'Z'; }},
      {"an attribute", text, [](Vga& v) { pc::TextPage(v.b800()).attr_at(3, 1) = 0x1F; }},
      {"a DAC entry", text,
       [](Vga& v) {
         const std::uint8_t rgb[3] = {1, 2, 3};
         v.set_dac_block(7, 1, rgb);
       }},
      {"the cursor's place", text, [](Vga& v) { v.set_cursor(5, 5); }},
      {"the cursor's shape", text, [](Vga& v) { v.set_cursor_type(0, 15); }},
      {"the cursor off", text, [](Vga& v) { v.set_cursor_type(0x20, 14); }},
      {"the mode", text, [](Vga& v) { v.set_mode(0x13); }},
      {"a pixel", graphics, [](Vga& v) { v.a000()[12345] ^= 0xFF; }},
      {"a graphics DAC entry", graphics,
       [](Vga& v) {
         const std::uint8_t rgb[3] = {63, 0, 0};
         v.set_dac_block(0, 1, rgb);
       }},
      {"the start address", graphics, [&](Vga& v) { set_crtc(v, 0x0D, 80); }},
      {"the line compare", graphics,
       [&](Vga& v) {
         set_crtc(v, 0x18, 100);  // and bits 8 and 9 clear
         set_crtc(v, 0x07, 0x0F);
         set_crtc(v, 0x09, 0x01);
       }},
  };
  for (const Case& c : cases) {
    Vga vga;
    c.base(vga);
    const pc::FrameInputs before = pc::frame_inputs(vga, 0);
    const pc::Frame before_picture = pc::render(vga, 0);
    c.change(vga);
    ASSERT_FALSE(same_picture(pc::render(vga, 0), before_picture)) << c.name << " shows nothing";
    EXPECT_NE(pc::frame_inputs(vga, 0), before) << c.name;
  }

  // And what the picture does not show leaves them: memory past the page.
  Vga vga;
  text(vga);
  const pc::FrameInputs before = pc::frame_inputs(vga, 0);
  vga.b800()[pc::text_page_bytes] ^= 0xFF;
  EXPECT_EQ(pc::frame_inputs(vga, 0), before);
}

// Over frames, the inputs change exactly when the picture does, and the
// renderer names the frame of the next change.
TEST(FrameInputs, BlinkPhasesAndTheNextChange) {
  struct Case {
    const char* name;
    bool cursor, blinking;
    std::optional<std::uint64_t> period;
  };
  const Case cases[] = {
      {"cursor and blinking cells", true, true, 8},
      {"blinking cells alone", false, true, 16},
      {"cursor alone", true, false, 8},
      {"nothing blinks", false, false, std::nullopt},
  };
  for (const Case& c : cases) {
    Vga vga;
    draw_pattern(vga);
    vga.set_cursor_type(c.cursor ? 13 : 0x20, 14);
    if (!c.blinking)
      for (int col = 1; col <= pc::text_columns; ++col)
        pc::TextPage(vga.b800()).attr_at(col, 1) &= 0x7F;
    for (std::uint64_t frame = 0; frame < 40; ++frame) {
      const pc::FrameInputs now = pc::frame_inputs(vga, frame);
      const pc::FrameInputs next = pc::frame_inputs(vga, frame + 1);
      EXPECT_EQ(now == next, same_picture(pc::render(vga, frame), pc::render(vga, frame + 1)))
          << c.name << ", frame " << frame;
      const std::optional<std::uint64_t> want =
          c.period ? std::optional<std::uint64_t>((frame / *c.period + 1) * *c.period)
                   : std::nullopt;
      EXPECT_EQ(pc::next_change_frame(now, frame), want) << c.name << ", frame " << frame;
    }
  }
}

}  // namespace

namespace {

// The band of scan lines in which two pictures differ, found from the pixels.
std::optional<pc::RowBand> pixel_band(const pc::Frame& a, const pc::Frame& b) {
  if (a.width != b.width) return pc::RowBand{0, 400};
  int first = -1, last = -1;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (a.at(x, y) != b.at(x, y)) {
        if (first < 0) first = y;
        last = y;
        break;
      }
  if (first < 0) return std::nullopt;
  return pc::RowBand{first, last - first + 1};
}

// The renderer names the lines a change touches from the inputs alone: the
// same band the pictures' pixels give.
TEST(ChangedLines, TheBandIsWhereThePicturesDiffer) {
  auto text = [](Vga& vga) {
    draw_pattern(vga);
    vga.set_cursor_type(13, 14);
  };
  auto graphics = [](Vga& vga) {
    vga.set_mode(0x13);
    for (int i = 0; i < 320 * 200; ++i) vga.a000()[static_cast<std::uint16_t>(i)] = 1;
    vga.a000()[320 * 150 + 7] = 9;
  };
  auto colour = [](int index) {
    return [index](Vga& v) {
      const std::uint8_t rgb[3] = {63, 1, 2};
      v.set_dac_block(index, 1, rgb);
    };
  };
  struct Case {
    const char* name;
    std::function<void(Vga&)> base, change;
    std::uint64_t frame_after = 0;
    std::optional<pc::RowBand> want;
    bool from_pixels = false;  // want: the pixels' band
  };
  const Case cases[] = {
      {"nothing", text, [](Vga&) {}, 0, std::nullopt},
      {"the cursor moved: its two lines here and there", text, [](Vga& v) { v.set_cursor(5, 5); },
       0, pc::RowBand{13, 5 * 16 + 14 - 13 + 1}},
      {"the cursor's off phase", text, [](Vga&) {}, 8, pc::RowBand{13, 2}},
      {"a character on the last row", text,
       [](Vga& v) { pc::TextPage(v.b800()).char_at(40, 25) = 0xDB; }, 0, pc::RowBand{384, 16}},
      {"the blink phase", [](Vga& v) { draw_pattern(v), v.set_cursor_type(0x20, 0); }, [](Vga&) {},
       16, std::nullopt, true},
      {"a colour no cell shows", text, colour(0x30), 0, std::nullopt},
      {"a pixel", graphics, [](Vga& v) { v.a000()[320 * 38 + 5] = 3; }, 0, pc::RowBand{76, 2}},
      {"the colour of one pixel", graphics, colour(9), 0, pc::RowBand{300, 2}},
      {"a colour no pixel shows", graphics, colour(200), 0, std::nullopt},
      {"the start address", graphics,
       [](Vga& v) {
         v.set_crtc(0x0C, 0);
         v.set_crtc(0x0D, 80);
       },
       0, pc::RowBand{298, 102}},  // the pixel row 150 moved up, row 200 (zeros) at the bottom
      {"the mode", text, [](Vga& v) { v.set_mode(0x13); }, 0, pc::RowBand{0, 400}},
  };
  for (const Case& c : cases) {
    Vga vga;
    c.base(vga);
    const pc::FrameInputs before = pc::frame_inputs(vga, 0);
    c.change(vga);
    const pc::FrameInputs now = pc::frame_inputs(vga, c.frame_after);
    pc::Frame a, b;
    pc::render(before, a);
    pc::render(now, b);
    std::optional<pc::RowBand> want = c.want;
    if (c.from_pixels) {
      // The pattern's blinking cells are on the first row: where their glyphs have dots.
      want = pixel_band(a, b);
      ASSERT_TRUE(want) << c.name;
      EXPECT_LE(want->first + want->count, 16) << c.name;
    }
    EXPECT_EQ(pixel_band(a, b), want) << c.name;
    EXPECT_EQ(pc::changed_lines(before, now), want) << c.name;
  }
}

// The picture at another size shows the dots of the picture at its own size
// under the middles of its dots, whole or a band of rows at a time.
TEST(RenderScaled, EachDotIsTheNearestOfThePicture) {
  Vga text;
  draw_pattern(text);
  for (int i = 0; i < pc::text_page_bytes; i += 2)
    text.b800()[static_cast<std::uint16_t>(i)] = i / 7;
  Vga graphics;
  graphics.set_mode(0x13);
  for (int i = 0; i < 65536; ++i) graphics.a000()[static_cast<std::uint16_t>(i)] = i * 7 % 253;
  graphics.set_crtc(0x0D, 17);  // a start address and a split
  graphics.set_crtc(0x18, 150);
  for (const Vga* vga : {&text, &graphics}) {
    for (bool eight : {false, true}) {
      pc::RenderOptions options;
      options.eight_dot_cells = eight;
      const pc::FrameInputs in = pc::frame_inputs(*vga, 0);
      pc::Frame own;
      pc::render(in, own, options);
      // Sizes at which no dot's middle falls on a boundary of the source's dots.
      for (auto [w, h] : {std::pair{640, 480}, std::pair{1280, 960}, std::pair{320, 240},
                          std::pair{own.width, 400}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        std::vector<std::uint32_t> whole(static_cast<std::size_t>(w) * h);
        pc::render_scaled(in, options, w, h, {0, h}, whole.data(), static_cast<std::size_t>(w));
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x)
            ASSERT_EQ(whole[static_cast<std::size_t>(y) * w + x],
                      own.at((2 * x + 1) * own.width / (2 * w), (2 * y + 1) * 400 / (2 * h)))
                << x << "," << y;
        // A band alone, into a buffer with a wider pitch, draws the same rows.
        const int first = h / 3, count = h / 4;
        const std::size_t pitch = static_cast<std::size_t>(w) + 5;
        std::vector<std::uint32_t> band(pitch * count);
        pc::render_scaled(in, options, w, h, {first, count}, band.data(), pitch);
        for (int y = 0; y < count; ++y)
          ASSERT_TRUE(std::equal(&band[pitch * y], &band[pitch * y] + w,
                                 &whole[static_cast<std::size_t>(first + y) * w]))
              << "band row " << y;
      }
    }
  }
}

TEST(RenderScaled, RowsShowingAScanLineBand) {
  struct Case {
    pc::RowBand lines;
    int height;
    pc::RowBand want;
  };
  const Case cases[] = {
      {{0, 400}, 480, {0, 480}}, {{13, 2}, 400, {13, 2}},   {{13, 2}, 800, {26, 4}},
      {{1, 1}, 480, {1, 1}},     {{399, 1}, 480, {479, 1}}, {{1, 1}, 200, {0, 1}},
      {{2, 1}, 200, {1, 0}},     {{300, 2}, 960, {720, 5}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pc::rows_showing(c.lines, c.height), c.want)
        << c.lines.first << "+" << c.lines.count << " at " << c.height;
    // Every row in the band shows one of the lines, the rows beside it none.
    const pc::RowBand r = c.want;
    for (int y = r.first; y < r.first + r.count; ++y) {
      const int s = (2 * y + 1) * 400 / (2 * c.height);
      EXPECT_TRUE(s >= c.lines.first && s < c.lines.first + c.lines.count) << y;
    }
    for (int y : {r.first - 1, r.first + r.count}) {
      if (y < 0 || y >= c.height) continue;
      const int s = (2 * y + 1) * 400 / (2 * c.height);
      EXPECT_FALSE(s >= c.lines.first && s < c.lines.first + c.lines.count) << y;
    }
  }
}

}  // namespace
