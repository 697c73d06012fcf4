// The VGA model: DAC port protocol, BIOS blocks, mode-set defaults, CRTC.
#include "pc/vga.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <string>

namespace {

using pc::Vga;

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

Rgb entry(const pc::Palette& p, int i) {
  return {p[static_cast<std::size_t>(i * 3)], p[static_cast<std::size_t>(i * 3 + 1)],
          p[static_cast<std::size_t>(i * 3 + 2)]};
}

void PrintTo(const Rgb& c, std::ostream* os) {
  *os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

TEST(VgaDac, PortWritesAndReadsRunAcrossEntriesAndWrapAt255) {
  Vga vga;
  vga.out8(0x3C8, 254);
  for (int v : {1, 2, 3, 4, 5, 6, 7, 8, 0xFF}) vga.out8(0x3C9, static_cast<std::uint8_t>(v));
  EXPECT_EQ(entry(vga.dac(), 254), (Rgb{1, 2, 3}));
  EXPECT_EQ(entry(vga.dac(), 255), (Rgb{4, 5, 6}));
  EXPECT_EQ(entry(vga.dac(), 0), (Rgb{7, 8, 63}));  // wrapped; top bits dropped
  EXPECT_EQ(vga.in8(0x3C8), 1);                     // the next entry to write

  vga.out8(0x3C7, 255);
  std::array<int, 6> got{};
  for (int& v : got) v = vga.in8(0x3C9);
  EXPECT_EQ(got, (std::array<int, 6>{4, 5, 6, 7, 8, 63}));

  // A new write index restarts at red, even in the middle of an entry.
  vga.out8(0x3C8, 10);
  vga.out8(0x3C9, 9);
  vga.out8(0x3C8, 11);
  vga.out8(0x3C9, 20);
  vga.out8(0x3C9, 21);
  vga.out8(0x3C9, 22);
  EXPECT_EQ(entry(vga.dac(), 10).r, 9);
  EXPECT_EQ(entry(vga.dac(), 11), (Rgb{20, 21, 22}));
}

TEST(VgaDac, FullPaletteRoundTripsThroughPortsAndBiosBlocks) {
  Vga vga;
  pc::Palette p{};
  for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>((i * 37 + 11) % 64);
  vga.out8(0x3C8, 0);
  for (auto v : p) vga.out8(0x3C9, v);
  EXPECT_EQ(vga.dac(), p);

  pc::Palette back{};
  vga.out8(0x3C7, 0);
  for (auto& v : back) v = vga.in8(0x3C9);
  EXPECT_EQ(back, p);

  pc::Palette block{};
  vga.read_dac_block(0, 256, block.data());
  EXPECT_EQ(block, p);

  pc::Palette q{};
  for (std::size_t i = 0; i < q.size(); ++i) q[i] = static_cast<std::uint8_t>(63 - i % 64);
  vga.set_dac_block(0, 256, q.data());
  vga.out8(0x3C7, 0);
  for (auto& v : back) v = vga.in8(0x3C9);
  EXPECT_EQ(back, q);

  // A partial block starts at its first entry and masks to 6 bits.
  const std::uint8_t two[6] = {0xC1, 2, 3, 4, 5, 6};
  vga.set_dac_block(255, 2, two);
  EXPECT_EQ(entry(vga.dac(), 255), (Rgb{1, 2, 3}));
  EXPECT_EQ(entry(vga.dac(), 0), (Rgb{4, 5, 6}));
}

// Mode 13h default colours, from the VGA BIOS's table.
TEST(VgaModeSet, GraphicsModeLoadsTheStandard256ColourPalette) {
  Vga vga;
  vga.set_mode(0x13);
  const pc::Palette& d = vga.dac();
  const Rgb cga[16] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                       {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                       {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                       {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(entry(d, i), cga[i]) << "entry " << i;
  const int greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(entry(d, 16 + i), (Rgb{greys[i], greys[i], greys[i]})) << "entry " << 16 + i;
  // The first ramp in full: bright, saturated.
  const Rgb ramp1[24] = {{0, 0, 63},  {16, 0, 63}, {31, 0, 63}, {47, 0, 63}, {63, 0, 63},
                         {63, 0, 47}, {63, 0, 31}, {63, 0, 16}, {63, 0, 0},  {63, 16, 0},
                         {63, 31, 0}, {63, 47, 0}, {63, 63, 0}, {47, 63, 0}, {31, 63, 0},
                         {16, 63, 0}, {0, 63, 0},  {0, 63, 16}, {0, 63, 31}, {0, 63, 47},
                         {0, 63, 63}, {0, 47, 63}, {0, 31, 63}, {0, 16, 63}};
  for (int i = 0; i < 24; ++i) EXPECT_EQ(entry(d, 32 + i), ramp1[i]) << "entry " << 32 + i;
  // A sample of the other eight ramps.
  const std::pair<int, Rgb> samples[] = {
      {56, {31, 31, 63}},  {63, {63, 31, 39}},  {80, {45, 45, 63}},  {92, {63, 63, 45}},
      {104, {0, 0, 28}},   {117, {21, 28, 0}},  {128, {14, 14, 28}}, {140, {28, 28, 14}},
      {152, {20, 20, 28}}, {175, {20, 22, 28}}, {176, {0, 0, 16}},   {188, {16, 16, 0}},
      {200, {8, 8, 16}},   {212, {16, 16, 8}},  {224, {11, 11, 16}}, {247, {11, 12, 16}},
  };
  for (const auto& [i, c] : samples) EXPECT_EQ(entry(d, i), c) << "entry " << i;
  for (int i = 248; i < 256; ++i) EXPECT_EQ(entry(d, i), (Rgb{0, 0, 0})) << "entry " << i;
}

// Mode 3: the 64 EGA colours, each of the six bits of the index one gun at
// one of two levels: "rgbRGB", lower case one third (21), upper case two thirds (42).
TEST(VgaModeSet, TextModeLoadsTheEgaPaletteAndBlackAbove63) {
  Vga vga;
  vga.set_mode(0x13);
  vga.set_mode(3);
  const pc::Palette& d = vga.dac();
  const std::string bits = "rgbRGB";  // bit 5 .. bit 0
  for (int code = 0; code < 64; ++code) {
    Rgb want{0, 0, 0};
    for (int k = 0; k < 6; ++k) {
      if (!(code & (32 >> k))) continue;
      const int level =
          std::isupper(static_cast<unsigned char>(bits[static_cast<std::size_t>(k)])) ? 42 : 21;
      switch (std::tolower(bits[static_cast<std::size_t>(k)])) {
        case 'r':
          want.r += level;
          break;
        case 'g':
          want.g += level;
          break;
        default:
          want.b += level;
          break;
      }
    }
    EXPECT_EQ(entry(d, code), want) << "entry " << code;
  }
  EXPECT_EQ(entry(d, 0x14), (Rgb{42, 21, 0}));  // brown
  EXPECT_EQ(entry(d, 0x3A), (Rgb{21, 63, 21}));
  for (int i = 64; i < 256; ++i) EXPECT_EQ(entry(d, i), (Rgb{0, 0, 0})) << "entry " << i;

  const int mapping[16] = {0,    1,    2,    3,    4,    5,    0x14, 7,
                           0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
  for (int c = 0; c < 16; ++c) EXPECT_EQ(vga.attribute_palette(c), mapping[c]) << "colour " << c;
}

TEST(VgaModeSet, ClearsMemoryResetsCrtcAndHomesTheCursor) {
  Vga vga;
  for (int mode : {3, 0x13}) {
    vga.a000().fill(0x55);
    vga.b800().fill(0x66);
    vga.set_cursor(40, 12);
    vga.set_cursor_type(0x20, 0x20);
    vga.out8(0x3D4, 0x0C), vga.out8(0x3D5, 0x7F);
    vga.out8(0x3D4, 0x18), vga.out8(0x3D5, 0x10);
    vga.set_mode(static_cast<std::uint8_t>(mode));
    SCOPED_TRACE(mode);
    EXPECT_EQ(vga.cursor_column(), 0);
    EXPECT_EQ(vga.cursor_row(), 0);
    EXPECT_EQ(vga.start_address(), 0);
    EXPECT_EQ(vga.line_compare(), 0x3FF);
    for (std::uint32_t i = 0; i < pc::Segment::size; ++i)
      ASSERT_EQ(vga.a000()[static_cast<std::uint16_t>(i)], 0) << i;
    for (std::uint32_t i = 0; i < pc::Segment::size; i += 2) {
      // The BIOS blanks the text page with spaces in light grey; mode 13h zeroes it.
      const std::uint16_t want = mode == 3 ? 0x0720 : 0x0000;
      ASSERT_EQ(vga.b800().word(static_cast<std::uint16_t>(i)), want) << i;
    }
  }
  EXPECT_EQ(vga.mode(), pc::VideoMode::graphics320x200);
  vga.set_mode(3);
  EXPECT_EQ(vga.mode(), pc::VideoMode::text80x25);
  EXPECT_TRUE(vga.cursor_visible());
  EXPECT_EQ(vga.cursor_start_line(), 13);
  EXPECT_EQ(vga.cursor_end_line(), 14);
}

// What the intro's split-line writer does: register 0x18, then bit 8 into bit
// 4 of 0x07 by read-modify-write, and bit 9 (bit 6 of 0x09) likewise.
void write_split(Vga& vga, int value) {
  auto rmw = [&](std::uint8_t index, std::uint8_t mask, bool set) {
    vga.out8(0x3D4, index);
    const std::uint8_t old = vga.in8(0x3D5);
    vga.out8(0x3D5, static_cast<std::uint8_t>(set ? old | mask : old & ~mask));
  };
  vga.out8(0x3D4, 0x18);
  vga.out8(0x3D5, static_cast<std::uint8_t>(value));
  rmw(0x07, 0x10, value & 0x100);
  rmw(0x09, 0x40, value & 0x200);
}

TEST(VgaCrtc, LineCompareSplitsOverThreeRegistersAndReadsBack) {
  Vga vga;
  vga.set_mode(0x13);
  for (int v : {0, 1, 0xFF, 0x100, 0x18F, 400, 401, 0x200, 0x2AA, 0x3FF}) {
    write_split(vga, v);
    EXPECT_EQ(vga.line_compare(), v);
    vga.out8(0x3D4, 0x18);
    EXPECT_EQ(vga.in8(0x3D5), v & 0xFF);
    vga.out8(0x3D4, 0x07);
    EXPECT_EQ(vga.in8(0x3D5),
              0x0F | ((v & 0x100) ? 0x10 : 0));  // other bits as the mode set left them
    vga.out8(0x3D4, 0x09);
    EXPECT_EQ(vga.in8(0x3D5), 0x01 | ((v & 0x200) ? 0x40 : 0));
  }
  // Registers 0..7 are write-protected by bit 7 of 0x11 (set by the mode),
  // all but the line compare bit of 0x07.
  vga.out8(0x3D4, 0x07);
  vga.out8(0x3D5, 0x00);
  EXPECT_EQ(vga.in8(0x3D5), 0x0F);
  vga.out8(0x3D4, 0x11);
  vga.out8(0x3D5, 0x0E);
  vga.out8(0x3D4, 0x07);
  vga.out8(0x3D5, 0x00);
  EXPECT_EQ(vga.in8(0x3D5), 0x00);
}

TEST(VgaCrtc, StartAddressCursorAndIndexRegister) {
  Vga vga;
  vga.set_mode(0x13);
  // The intro's word writes: index in the low byte, data in the high byte.
  for (std::uint16_t w : {0x7F0C, 0xFF0D}) {
    vga.out8(0x3D4, static_cast<std::uint8_t>(w));
    vga.out8(0x3D5, static_cast<std::uint8_t>(w >> 8));
  }
  EXPECT_EQ(vga.start_address(), 0x7FFF);
  EXPECT_EQ(vga.in8(0x3D4), 0x0D);
  vga.out8(0x3D4, 0x30);  // no such register
  vga.out8(0x3D5, 0x12);
  EXPECT_EQ(vga.in8(0x3D5), 0xFF);

  vga.set_mode(3);
  vga.set_cursor(79, 24);
  EXPECT_EQ(vga.cursor_column(), 79);
  EXPECT_EQ(vga.cursor_row(), 24);
  vga.out8(0x3D4, 0x0E);
  const int high = vga.in8(0x3D5);
  vga.out8(0x3D4, 0x0F);
  EXPECT_EQ(high << 8 | vga.in8(0x3D5), 1999);

  struct Shape {
    std::uint8_t start, end;
    bool visible;
  };
  for (const Shape& s : {Shape{13, 14, true}, Shape{0x20, 0x20, false}, Shape{1, 0, false},
                         Shape{0, 0, true}, Shape{0, 15, true}, Shape{0x2D, 0x0E, false}}) {
    vga.set_cursor_type(s.start, s.end);
    EXPECT_EQ(vga.cursor_visible(), s.visible) << int(s.start) << "," << int(s.end);
    vga.out8(0x3D4, 0x0A);
    EXPECT_EQ(vga.in8(0x3D5), s.start);
    vga.out8(0x3D4, 0x0B);
    EXPECT_EQ(vga.in8(0x3D5), s.end);
  }
}

TEST(VgaPorts, RetraceBitAndUnmodelledPorts) {
  Vga vga;
  EXPECT_EQ(vga.in8(0x3DA) & 0x08, 0);
  vga.set_retrace(true);
  EXPECT_EQ(vga.in8(0x3DA) & 0x08, 0x08);
  vga.set_retrace(false);
  EXPECT_EQ(vga.in8(0x3DA) & 0x08, 0);
  EXPECT_EQ(vga.in8(0x3CC + 0x100), 0xFF);
}

}  // namespace
