// Screen rolls: final screens, the order of the first steps, program time,
// and that nothing outside the visible 4000 bytes of the text page changes.
#include <vector>

#include "fx_testing.h"
#include "textfx/textfx.h"

namespace {

using fxtest::pattern_screen;
using fxtest::same_row;

constexpr std::uint8_t sentinel = 0xA5;

// The old screen (lower-case rows) on the page and a sentinel in the rest of the segment.
void prepare(pc::Machine& m, const pc::TextScreen& old_screen) {
  pc::Segment& seg = m.vga().b800();
  for (std::size_t off = pc::text_page_bytes; off < pc::Segment::size; ++off)
    seg[static_cast<std::uint16_t>(off)] = sentinel;
  m.console().show_screen(old_screen);
}

void expect_outside_untouched(testkit::Pc& pc) {
  const pc::Segment& seg = pc.vga().b800();
  std::size_t changed = 0;
  for (std::size_t off = pc::text_page_bytes; off < pc::Segment::size; ++off)
    if (seg[static_cast<std::uint16_t>(off)] != sentinel) ++changed;
  EXPECT_EQ(changed, 0u) << "bytes changed beyond offset 4000";
}

class RollAway : public testing::TestWithParam<std::uint16_t> {};

TEST_P(RollAway, BlanksInTheCurrentAttribute) {
  const std::uint16_t delay_ms = GetParam();
  const pc::TextScreen old_screen = pattern_screen(true, 0x10);
  testkit::Pc pc;
  pc.run([&](pc::Machine& m) {
    prepare(m, old_screen);
    m.console().set_attr(0x1E);
    m.console().gotoxy(40, 12);
    textfx::Fx fx(m, textfx::Variant::board);
    // During the first pause only the bottom row has been overwritten, by row 24.
    fxtest::Sampler first(m, {m.clock().now_us() + delay_ms * 500ull});
    const std::uint64_t t0 = m.clock().now_us();
    fx.roll_away(delay_ms);
    EXPECT_EQ(m.clock().now_us() - t0, 600ull * delay_ms * 1000);
    if (delay_ms > 0) {
      const auto& page = first.at(t0 + delay_ms * 500ull).page;
      EXPECT_TRUE(same_row(page, 25, old_screen, 24));
      for (int r = 1; r <= 24; ++r) EXPECT_TRUE(same_row(page, r, old_screen, r)) << "row " << r;
    }
  });
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) {
      ASSERT_EQ(pc.char_at(c, r), ' ') << c << "," << r;
      ASSERT_EQ(pc.attr_at(c, r), 0x1E) << c << "," << r;
    }
  EXPECT_EQ(pc.con().wherex(), 1);
  EXPECT_EQ(pc.con().wherey(), 1);
  EXPECT_EQ(pc.con().attr(), 0x1E);
  expect_outside_untouched(pc);
}

INSTANTIATE_TEST_SUITE_P(Delays, RollAway, testing::Values(0, 2));

// After pass 1 the picture has sunk one row under a cleared top row.
TEST(RollAwayOrder, FirstPassSinksOneRow) {
  const pc::TextScreen old_screen = pattern_screen(true, 0x10);
  testkit::Pc pc;
  pc.run([&](pc::Machine& m) {
    prepare(m, old_screen);
    m.console().set_attr(0x07);
    textfx::Fx fx(m, textfx::Variant::board);
    // The second pass's first pause: row 25 again from row 24, which is old row 23.
    const std::uint64_t t = m.clock().now_us() + 24 * 1000 + 500;
    fxtest::Sampler s(m, {t});
    fx.roll_away(1);
    const auto& page = s.at(t).page;
    for (int c = 1; c <= 80; ++c) {
      EXPECT_EQ(fxtest::page_char(page, c, 1), ' ');
      EXPECT_EQ(fxtest::page_attr(page, c, 1), 0x07);
    }
    for (int r = 2; r <= 24; ++r) EXPECT_TRUE(same_row(page, r, old_screen, r - 1)) << "row " << r;
    EXPECT_TRUE(same_row(page, 25, old_screen, 23));
  });
}

struct RiseCase {
  int rows;
  std::uint16_t delay_ms;
};

class RiseIn : public testing::TestWithParam<RiseCase> {};

TEST_P(RiseIn, TopRowsEndAtTheBottom) {
  const int rows = GetParam().rows;
  const std::uint16_t delay_ms = GetParam().delay_ms;
  const pc::TextScreen old_screen = pattern_screen(true, 0x10);
  const pc::TextScreen image = pattern_screen(false, 0x40);
  testkit::Pc pc;
  pc.run([&](pc::Machine& m) {
    prepare(m, old_screen);
    m.console().gotoxy(7, 3);
    m.console().set_attr(0x2A);
    textfx::Fx fx(m, textfx::Variant::board);
    // The pause comes before each copy: the first pause still shows the old screen,
    // the second shows image row 1 on row 25.
    const std::uint64_t t0 = m.clock().now_us();
    fxtest::Sampler s(m, {t0 + delay_ms * 500ull, t0 + delay_ms * 1500ull});
    fx.rise_in(image, rows, delay_ms);
    EXPECT_EQ(m.clock().now_us() - t0, static_cast<std::uint64_t>(rows) * delay_ms * 1000);
    EXPECT_EQ(s.at(t0 + delay_ms * 500ull).page, old_screen);
    if (rows >= 2) {
      const auto& second = s.at(t0 + delay_ms * 1500ull).page;
      EXPECT_TRUE(same_row(second, 25, image, 1));
      EXPECT_TRUE(same_row(second, 24, old_screen, 24));
    }
  });
  for (int r = 1; r <= 25 - rows; ++r) EXPECT_TRUE(same_row(pc.text_page(), r, old_screen, r)) << r;
  for (int r = 26 - rows; r <= 25; ++r)
    EXPECT_TRUE(same_row(pc.text_page(), r, image, r - (25 - rows))) << r;
  if (rows == 25) {
    EXPECT_EQ(pc.text_page(), image);
  }
  EXPECT_EQ(pc.con().wherex(), 7);
  EXPECT_EQ(pc.con().wherey(), 3);
  EXPECT_EQ(pc.con().attr(), 0x2A);
  expect_outside_untouched(pc);
}

INSTANTIATE_TEST_SUITE_P(Rows, RiseIn,
                         testing::Values(RiseCase{1, 8}, RiseCase{15, 7}, RiseCase{25, 8},
                                         RiseCase{25, 7}));

// More steps than rows would reach past the page and the image; they are cut at 25.
TEST(RiseInRows, MoreThanTwentyFiveIsCut) {
  const pc::TextScreen image = pattern_screen(false, 0x40);
  testkit::Pc pc;
  pc.run([&](pc::Machine& m) {
    prepare(m, pattern_screen(true, 0x10));
    textfx::Fx(m, textfx::Variant::board).rise_in(image, 40, 0);
  });
  EXPECT_EQ(pc.text_page(), image);
  expect_outside_untouched(pc);
}

TEST(PushIn, ImageRowsOneToTwentyFourAndTheOldTopRowBelow) {
  constexpr std::uint16_t delay_ms = 39;
  const pc::TextScreen old_screen = pattern_screen(true, 0x10);
  const pc::TextScreen image = pattern_screen(false, 0x40);
  testkit::Pc pc;
  pc.run([&](pc::Machine& m) {
    prepare(m, old_screen);
    m.console().gotoxy(5, 6);
    m.console().set_attr(0x3C);
    textfx::Fx fx(m, textfx::Variant::member);
    const std::uint64_t t0 = m.clock().now_us();
    // After step 1: image row 24 on top, the old screen one row down.
    // After step 2: image rows 23, 24 on top.
    fxtest::Sampler s(m, {t0 + delay_ms * 500ull, t0 + delay_ms * 1500ull});
    fx.push_in(image, delay_ms);
    EXPECT_EQ(m.clock().now_us() - t0, 24ull * delay_ms * 1000);
    const auto& first = s.at(t0 + delay_ms * 500ull).page;
    EXPECT_TRUE(same_row(first, 1, image, 24));
    for (int r = 2; r <= 25; ++r) EXPECT_TRUE(same_row(first, r, old_screen, r - 1)) << r;
    const auto& second = s.at(t0 + delay_ms * 1500ull).page;
    EXPECT_TRUE(same_row(second, 1, image, 23));
    EXPECT_TRUE(same_row(second, 2, image, 24));
    for (int r = 3; r <= 25; ++r) EXPECT_TRUE(same_row(second, r, old_screen, r - 2)) << r;
  });
  for (int r = 1; r <= 24; ++r) EXPECT_TRUE(same_row(pc.text_page(), r, image, r)) << r;
  EXPECT_TRUE(same_row(pc.text_page(), 25, old_screen, 1));
  EXPECT_EQ(pc.con().wherex(), 5);
  EXPECT_EQ(pc.con().wherey(), 6);
  EXPECT_EQ(pc.con().attr(), 0x3C);
  expect_outside_untouched(pc);
}

}  // namespace
