// Text animations: the shimmering prompt's steps and both ways it ends, the
// sideways slides of a menu entry, and the glowing credits line.
#include <string>
#include <vector>

#include "fx_testing.h"
#include "textfx/textfx.h"

namespace {

using fxtest::page_attr;
using fxtest::page_char;
using textfx::Variant;

constexpr std::uint8_t backdrop_attr = 0x4E;

void fill_row(pc::Console& con, int row) {
  con.gotoxy(1, row);
  con.set_attr(backdrop_attr);
  con.write(std::string(80, 'Z'));
}

// ---- shimmer_prompt ----

constexpr int sx = 10, sy = 7;
constexpr std::uint16_t sdelay = 10;  // a cycle of "ABCD": 7 pauses, 70 ms

struct ShimmerFrame {
  std::uint8_t left_char, left_attr;    // the cell at x - 1
  std::vector<int> attrs;               // "ABCD"
  std::uint8_t right_char, right_attr;  // the cell at x + 4
};

// Each pause of the first cycle, and the first of the second.
const ShimmerFrame shimmer_frames[] = {
    {'Z', backdrop_attr, {8, 8, 8, 8}, ' ', 15},  // leftward, step 0: nothing lit
    {'Z', backdrop_attr, {8, 8, 15, 7}, ' ', 15},
    {'Z', backdrop_attr, {8, 15, 7, 8}, ' ', 15},
    {'Z', backdrop_attr, {15, 7, 8, 8}, ' ', 15},
    {' ', 8, {15, 15, 8, 8}, ' ', 15},  // rightward, step 2: both first characters bright
    {' ', 8, {8, 7, 15, 8}, ' ', 15},
    {' ', 8, {8, 8, 7, 15}, ' ', 15},
    {' ', 8, {8, 8, 8, 8}, ' ', 15},  // next cycle: repainted dark, the end not revisited
};

void expect_dark_prompt(testkit::Pc& pc, const std::string& text, int x, int y) {
  EXPECT_EQ(fxtest::chars_at(pc, x, y, static_cast<int>(text.size())), text);
  EXPECT_EQ(fxtest::attrs_at(pc, x, y, static_cast<int>(text.size())),
            std::vector<int>(text.size(), 8));
  EXPECT_EQ(pc.char_at(x - 1, y), ' ');
  EXPECT_EQ(pc.char_at(x + static_cast<int>(text.size()), y), ' ');
  EXPECT_EQ(pc.con().attr(), 8);
}

TEST(Shimmer, StepsOfACycle) {
  testkit::Pc pc("<wait:100> \"x\"");
  std::vector<std::uint64_t> times;
  for (int p = 0; p < 8; ++p) times.push_back(p * sdelay * 1000ull + sdelay * 500ull);
  pc.run([&](pc::Machine& m) {
    fill_row(m.console(), sy);
    fxtest::Sampler s(m, times);
    textfx::Fx(m, Variant::board).shimmer_prompt(pc::ShortString(20, "ABCD"), sdelay, sx, sy);
    for (int p = 0; p < 8; ++p) {
      SCOPED_TRACE("pause " + std::to_string(p));
      const auto& page = s.at(times[p]).page;
      const ShimmerFrame& f = shimmer_frames[p];
      EXPECT_EQ(page_char(page, sx - 1, sy), f.left_char);
      EXPECT_EQ(page_attr(page, sx - 1, sy), f.left_attr);
      std::vector<int> attrs;
      std::string chars;
      for (int k = 0; k < 4; ++k) {
        attrs.push_back(page_attr(page, sx + k, sy));
        chars += static_cast<char>(page_char(page, sx + k, sy));
      }
      EXPECT_EQ(chars, "ABCD");
      EXPECT_EQ(attrs, f.attrs);
      EXPECT_EQ(page_char(page, sx + 4, sy), f.right_char);
      EXPECT_EQ(page_attr(page, sx + 4, sy), f.right_attr);
    }
  });
}

struct ShimmerEnd {
  const char* name;
  Variant variant;
  const char* keys;
  std::uint64_t ends_at_ms;
  bool key_left;  // a key is still waiting afterwards
};

const ShimmerEnd shimmer_ends[] = {
    // Board: any key, noticed at the end of the cycle it arrives in, left unread.
    {"BoardKeyBeforeStart", Variant::board, R"("x")", 70, true},
    {"BoardKeyMidCycle", Variant::board, R"(<wait:100> "x")", 140, true},
    {"BoardEscMidCycle", Variant::board, R"(<wait:71> <Esc>)", 140, true},
    // Member: one key read after each cycle; only Enter ends it.
    {"MemberEnterBeforeStart", Variant::member, R"(<Enter>)", 70, false},
    {"MemberEnterMidCycle", Variant::member, R"(<wait:139> <Enter>)", 140, false},
    {"MemberOtherKeysDropped", Variant::member,
     R"(<wait:100> <Space> <wait:20> <Esc> <wait:20> <Right> <wait:20> "x" <wait:20> <Enter>)", 420,
     false},
};

class ShimmerEnds : public testing::TestWithParam<ShimmerEnd> {};

TEST_P(ShimmerEnds, EndsAfterTheCycleWithTheDarkPrompt) {
  const ShimmerEnd& c = GetParam();
  testkit::Pc pc(c.keys);
  std::uint64_t ended_ms = 0;
  int code = pc.run([&](pc::Machine& m) {
    fill_row(m.console(), sy);
    textfx::Fx(m, c.variant).shimmer_prompt(pc::ShortString(20, "ABCD"), sdelay, sx, sy);
    ended_ms = m.clock().now_ms();
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ended_ms, c.ends_at_ms);
  EXPECT_EQ(pc.machine().keyboard().available(), c.key_left);
  expect_dark_prompt(pc, "ABCD", sx, sy);
}

INSTANTIATE_TEST_SUITE_P(, ShimmerEnds, testing::ValuesIn(shimmer_ends),
                         [](const auto& info) { return std::string(info.param.name); });

// The board's key stays for the caller's next get_key.
TEST(Shimmer, BoardKeyReadAfterwards) {
  testkit::Pc pc(R"(<wait:30> <Right>)");
  pc::KeyCode key = 0;
  pc.run([&](pc::Machine& m) {
    textfx::Fx fx(m, Variant::board);
    fx.shimmer_prompt(pc::ShortString(20, "ABCD"), sdelay, sx, sy);
    key = fx.get_key();
  });
  EXPECT_EQ(key, pc::key::right);
}

// memberapp's title prompt: 29 pauses of 30 ms a cycle; Enter at 1 s ends it
// at the end of the second cycle.
TEST(Shimmer, MemberTitlePromptCycleLength) {
  testkit::Pc pc(R"(<wait:1000> <Enter>)");
  std::uint64_t ended_ms = 0;
  pc.run([&](pc::Machine& m) {
    textfx::Fx(m, Variant::member)
        .shimmer_prompt(pc::ShortString(20, "HIT TO MOVE ON!"), 30, 30, 24);
    ended_ms = m.clock().now_ms();
  });
  EXPECT_EQ(ended_ms, 2 * 29 * 30u);
  expect_dark_prompt(pc, "HIT TO MOVE ON!", 30, 24);
}

// ---- slides ----

constexpr int mx = 26, my = 20;
constexpr std::uint16_t mdelay = 3;
const std::string entry = "  CODER AND MUSICIAN     ";  // 25 characters, padded
constexpr std::uint8_t entry_attr = 0x0B;

void draw_entry(pc::Console& con) {
  fill_row(con, my);
  con.gotoxy(mx, my);
  con.set_attr(entry_attr);
  con.write(entry);
}

void expect_entry_gone(testkit::Pc& pc) {
  EXPECT_EQ(fxtest::chars_at(pc, mx, my, 25), std::string(25, ' '));
  EXPECT_EQ(pc.char_at(mx - 1, my), 'Z');
  EXPECT_EQ(pc.attr_at(mx - 1, my), backdrop_attr);
  EXPECT_EQ(pc.char_at(mx + 25, my), 'Z');
  EXPECT_EQ(pc.attr_at(mx + 25, my), backdrop_attr);
}

TEST(Slides, LeftLeavesTheEntryBlank) {
  ASSERT_EQ(entry.size(), 25u);
  testkit::Pc pc;
  pc.run([&](pc::Machine& m) {
    draw_entry(m.console());
    // The last pause of the first shaded draw: dark, light, then bright up to
    // character 24; character 25 is never drawn.
    const std::uint64_t t = 24 * mdelay * 1000ull + mdelay * 500ull;
    fxtest::Sampler s(m, {t});
    const std::uint64_t t0 = m.clock().now_us();
    textfx::Fx(m, Variant::member).slide_out_left(mx, my, mdelay, pc::ShortString(25, entry));
    // Draws of 25, 24, .., 0 characters pause once a character (325), and
    // steps 12..25 pause once more after their space (14).
    EXPECT_EQ(m.clock().now_us() - t0, 339ull * mdelay * 1000);
    const auto& page = s.at(t).page;
    EXPECT_EQ(page_attr(page, mx, my), 8);
    EXPECT_EQ(page_attr(page, mx + 1, my), 7);
    for (int c = 2; c <= 23; ++c) {
      EXPECT_EQ(page_char(page, mx + c, my), static_cast<std::uint8_t>(entry[c]));
      EXPECT_EQ(page_attr(page, mx + c, my), 15) << c;
    }
    EXPECT_EQ(page_attr(page, mx + 24, my), entry_attr);
  });
  expect_entry_gone(pc);
}

TEST(Slides, RightLeavesTheEntryBlank) {
  testkit::Pc pc;
  pc.run([&](pc::Machine& m) {
    draw_entry(m.console());
    // The first step's last pause: dark at x + 23, light at x + 22, and
    // characters 1..21 bright one cell right of their place.
    const std::uint64_t t = 21 * mdelay * 1000ull + mdelay * 500ull;
    fxtest::Sampler s(m, {t});
    const std::uint64_t t0 = m.clock().now_us();
    textfx::Fx(m, Variant::member).slide_out_right(mx, my, mdelay, pc::ShortString(25, entry));
    // Draws of 25, 24, .., 1 characters pause m - 4 times (231), and every
    // step once more (25).
    EXPECT_EQ(m.clock().now_us() - t0, 256ull * mdelay * 1000);
    const auto& page = s.at(t).page;
    EXPECT_EQ(page_attr(page, mx, my), entry_attr);
    for (int k = 1; k <= 21; ++k) {
      EXPECT_EQ(page_char(page, mx + k, my), static_cast<std::uint8_t>(entry[k - 1])) << k;
      EXPECT_EQ(page_attr(page, mx + k, my), 15) << k;
    }
    EXPECT_EQ(page_char(page, mx + 22, my), static_cast<std::uint8_t>(entry[22]));
    EXPECT_EQ(page_attr(page, mx + 22, my), 7);
    EXPECT_EQ(page_char(page, mx + 23, my), static_cast<std::uint8_t>(entry[23]));
    EXPECT_EQ(page_attr(page, mx + 23, my), 8);
    EXPECT_EQ(page_attr(page, mx + 24, my), entry_attr);
  });
  expect_entry_gone(pc);
}

// memberapp's five menu entries, padded on both sides (the courier's is 24
// characters): both slides leave every cell of the entry blank.
TEST(Slides, MenuEntriesLeaveNothingBehind) {
  for (const char* e :
       {"    Apply for Artist     ", "    Apply for Coder      ", "   Apply for musician    ",
        "    Apply for Writer     ", "   Apply for Courier    "}) {
    for (bool right : {false, true}) {
      SCOPED_TRACE(std::string(e) + (right ? " right" : " left"));
      const int n = static_cast<int>(std::string(e).size());
      testkit::Pc pc;
      pc.run([&](pc::Machine& m) {
        fill_row(m.console(), my);
        m.console().gotoxy(mx, my);
        m.console().set_attr(entry_attr);
        m.console().write(e);
        textfx::Fx fx(m, Variant::member);
        if (right)
          fx.slide_out_right(mx, my, mdelay, pc::ShortString(25, e));
        else
          fx.slide_out_left(mx, my, mdelay, pc::ShortString(25, e));
      });
      EXPECT_EQ(fxtest::chars_at(pc, mx, my, n), std::string(n, ' '));
      EXPECT_EQ(pc.char_at(mx - 1, my), 'Z');
      EXPECT_EQ(pc.char_at(mx + n, my), 'Z');
    }
  }
}

// ---- glow_text ----

TEST(Glow, CreditsLineTimeAndPlace) {
  const std::string line = "Credits: code, music and art by the crew - bye";
  ASSERT_EQ(line.size(), 46u);
  testkit::Pc pc;
  pc.run([&](pc::Machine& m) {
    fill_row(m.console(), 1);
    // Character 1 in its four pauses, then the settling pause before character 2.
    std::vector<std::uint64_t> t{25'000, 75'000, 125'000, 175'000, 250'000};
    fxtest::Sampler s(m, t);
    const std::uint64_t t0 = m.clock().now_us();
    textfx::Fx(m, Variant::member).glow_text(pc::ShortString(255, line), 1, 1, 50);
    EXPECT_EQ(m.clock().now_us() - t0, 13'800'000u);
    const int flare[] = {8, 7, 15, 8, 8};
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(page_char(s.at(t[i]).page, 2, 1), 'C');
      EXPECT_EQ(page_attr(s.at(t[i]).page, 2, 1), flare[i]) << i;
      EXPECT_EQ(page_char(s.at(t[i]).page, 3, 1), 'Z');
    }
  });
  EXPECT_EQ(pc.char_at(1, 1), 'Z');  // one column right of its place
  EXPECT_EQ(pc.attr_at(1, 1), backdrop_attr);
  EXPECT_EQ(fxtest::chars_at(pc, 2, 1, 46), line);
  EXPECT_EQ(fxtest::attrs_at(pc, 2, 1, 46), std::vector<int>(46, 8));
  EXPECT_EQ(pc.char_at(48, 1), 'Z');
  EXPECT_EQ(pc.con().attr(), 8);
}

}  // namespace
