// Entry and exit transitions: their palettes, split lines, blocks and durations.
#include <gtest/gtest.h>

#include <numeric>

#include "pc/renderer.h"
#include "show_fixture.h"

namespace intro_test {
namespace {

// One port access counts as one microsecond of program time, so 256 colours of 3 bytes take 768.
// The fade tests compare durations for equality with multiples of this, and a single added retrace
// wait would break them.
constexpr std::uint64_t palette_load_us = 768;  // 768 DAC port accesses

// The split line each time it changes, and the display frame it changed in.
struct SplitLog {
  std::vector<int> lines;
  std::vector<std::uint64_t> frames;
  Recorder rec;
  // No line compare value equals -1, so the first span of time is logged whatever the register
  // holds. That makes lines[0] the value from before the transition, which the tests skip.
  int last = -1;
  explicit SplitLog(pc::Machine& m) {
    // A new split line is noticed only when time next passes, and it is dated by the start of that
    // span. The lambda keeps `this`, so a SplitLog must stay where it was built.
    rec.on = [this](const pc::Machine& mm, std::uint64_t from, std::uint64_t) {
      int v = mm.vga().line_compare();
      if (v != last) {
        last = v;
        lines.push_back(v);
        frames.push_back(pc::Clock::frame_at(from));
      }
    };
    m.add_time_observer(&rec);
    machine = &m;
  }
  // The machine holds a pointer to rec, so rec has to be taken off before it goes away. The tests
  // declare the log after the Show, which means it is destroyed first, while the machine still
  // exists.
  ~SplitLog() { machine->remove_time_observer(&rec); }
  // The last split line, set after the last span of time.
  void finish() {
    // Call this once, after the transition and before reading lines. `last` is not updated here,
    // so a second call would append the same value again.
    int v = machine->vga().line_compare();
    if (v != last) lines.push_back(v), frames.push_back(machine->clock().frame());
  }
  pc::Machine* machine = nullptr;
};

// Counts from first to last, both included, in either direction: range(400, 0, -2) gives 201
// values. The step must not be 0.
std::vector<int> range(int first, int last, int step) {
  std::vector<int> v;
  for (int x = first; step > 0 ? x <= last : x >= last; x += step) v.push_back(x);
  return v;
}

TEST(Transitions, FadeInEndsOnTheExactPaletteForEveryValue) {
  Show s;
  // i % 64 puts each value a 6-bit DAC entry can hold into the palette, so rounding in any of the
  // 64 steps would show in the final compare.
  for (int i = 0; i < palette_bytes; ++i) s.b().palette(i) = static_cast<std::uint8_t>(i % 64);
  s.m().bios_set_mode(0x13);
  std::uint64_t t0 = s.pc.now_us();
  s.player().fade_picture_in();
  EXPECT_EQ(s.pc.now_us() - t0, 65 * palette_load_us)
      << "one black load and 64 steps, no retrace waits";
  for (int i = 0; i < palette_bytes; ++i) ASSERT_EQ(s.dac(i), i % 64) << i;
  EXPECT_EQ(s.b().byte(data_at::fade_in_steps), 0);
  for (int i = 0; i < picture_bytes; ++i)
    ASSERT_EQ(s.pc.vga().a000()[static_cast<std::uint16_t>(i)], s.b().pixel(i % 320, i / 320));
}

TEST(Transitions, FadeOutFadesTheColoursInTheDac) {
  Show s;
  set_text(s.b(), "{copy 200 205 100}AAAA{restart}");
  s.m().bios_set_mode(0x13);
  s.player().show_picture();
  s.begin_band();
  s.frame();
  pc::Palette shown = s.pc.vga().dac();
  // Guards the premise of the test. The copy command put colour 200 (first byte 48) where the
  // block's palette has 24, so a fade that started from the block's palette instead of the DAC
  // would fail below.
  ASSERT_NE(shown[300], s.pal(300));
  std::vector<pc::Palette> steps;
  Recorder rec;
  rec.on = [&](const pc::Machine& m, std::uint64_t, std::uint64_t) {
    // Keeps only DAC states that differ from the one before. steps[0] is the starting palette and
    // steps[1] the first fade step, in which each entry is one lower, stopping at 0.
    if (steps.empty() || m.vga().dac() != steps.back()) steps.push_back(m.vga().dac());
  };
  s.m().add_time_observer(&rec);
  std::uint64_t t0 = s.pc.now_us();
  s.player().fade_picture_out();
  s.m().remove_time_observer(&rec);
  EXPECT_EQ(s.pc.now_us() - t0, 65 * palette_load_us) << "one read and 64 steps";
  ASSERT_GE(steps.size(), 2u);  // the colours before, then each step that changes them
  for (int i = 0; i < palette_bytes; ++i) {
    ASSERT_EQ(steps[1][static_cast<std::size_t>(i)],
              std::max(0, shown[static_cast<std::size_t>(i)] - 1))
        << i;
  }
  for (int i = 0; i < palette_bytes; ++i) ASSERT_EQ(s.dac(i), 0);
}

TEST(Transitions, StartFadeTakesTheStartScreenToBlackWithTheBlocksCounter) {
  Show s;
  s.b().set_byte(data_at::start_effect, effect::fade);
  std::uint64_t t0 = s.pc.now_us();
  s.player().run_start_effect();
  EXPECT_EQ(s.pc.now_us() - t0, 65 * palette_load_us);
  for (int i = 0; i < palette_bytes; ++i) ASSERT_EQ(s.dac(i), 0);
  EXPECT_EQ(s.b().byte(data_at::fade_out_steps), 0) << "left at 0; the fade-out sets it again";
}

// Below the split line the VGA shows memory from address 0, where the picture lies; above it,
// memory from the start address, 0x7FFF here. Lowering the split line therefore moves the picture
// up without copying a pixel.
TEST(Transitions, SlideInSplitLinesRunFrom400DownTo0AndThePictureRises) {
  Show s;
  s.m().bios_set_mode(0x13);
  SplitLog log(s.m());
  bool checked_half_way = false;
  Recorder half;
  half.on = [&](const pc::Machine& m, std::uint64_t, std::uint64_t) {
    // The observer runs for each span of time, so the flag limits the costly rendering to the
    // first span with the split at 200.
    if (checked_half_way || m.vga().line_compare() != 200) return;
    checked_half_way = true;
    pc::Frame f = pc::render(m.vga(), 0);
    const pc::Palette& dac = m.vga().dac();
    auto rgb = [&](std::uint8_t c) {
      return static_cast<std::uint32_t>(pc::widen6(dac[3 * c]) << 16 |
                                        pc::widen6(dac[3 * c + 1]) << 8 |
                                        pc::widen6(dac[3 * c + 2]));
    };
    for (int y : {0, 100, 200})
      EXPECT_EQ(f.at(50, y), rgb(0)) << "above the split: colour 0, scan line " << y;
    for (int r : {0, 1, 50, 98}) {  // the picture's top rows, from scan line 201 down
      EXPECT_EQ(f.at(50, 201 + 2 * r), rgb(s.b().pixel(25, r))) << "picture row " << r;
    }
  };
  s.m().add_time_observer(&half);
  std::uint64_t f0 = s.frame_now();
  s.player().slide_in();
  log.finish();
  s.m().remove_time_observer(&half);
  EXPECT_TRUE(checked_half_way);
  std::vector<int> lines(log.lines.begin() + 1, log.lines.end());  // after the mode's own value
  EXPECT_EQ(lines, range(400, 0, -2));
  EXPECT_EQ(log.frames.back() - log.frames[1], 200u) << "one split line a frame, 201 frames";
  // 201 split lines at one retrace wait each, plus the two waits before them, make 203.
  EXPECT_EQ(s.frame_now() - f0, 203u) << "two retrace waits before the first split line";
  EXPECT_EQ(s.pc.vga().start_address(), 0x7FFF);
  EXPECT_EQ(s.pc.vga().line_compare(), 0);
}

TEST(Transitions, SlideStepsOutsideTheLimits) {
  struct Case {
    int step;
    std::vector<int> ends;  // the last split lines
  };
  // Step 3 goes 400, 397 and so on to 4 and 1, where the next step would pass 0 and is cut to 0.
  // Step 0 ends as step 1 would, so the slide still finishes. Step 1000 reaches 0 at once.
  for (Case c : {Case{3, {4, 1, 0}}, Case{0, {2, 1, 0}}, Case{1000, {400, 0}}}) {
    Show s;
    s.b().set_word(data_at::slide_in_step, static_cast<std::uint16_t>(c.step));
    s.m().bios_set_mode(0x13);
    SplitLog log(s.m());
    s.player().slide_in();
    log.finish();
    ASSERT_GE(log.lines.size(), c.ends.size());
    std::vector<int> tail(log.lines.end() - static_cast<std::ptrdiff_t>(c.ends.size()),
                          log.lines.end());
    EXPECT_EQ(tail, c.ends) << "step " << c.step;
    EXPECT_EQ(log.lines[1], 400) << "the first split line is 400, step " << c.step;
  }
}

TEST(Transitions, SlideOutSplitLinesRunFrom1To402) {
  Show s;
  s.m().bios_set_mode(0x13);
  s.player().show_picture();
  SplitLog log(s.m());
  std::uint64_t f0 = s.frame_now();
  s.player().slide_out();
  log.finish();
  std::vector<int> lines(log.lines.begin() + 1, log.lines.end());
  // The slide goes on while the position is at most 401, so with the carried step of 1 the last
  // split line is 402, past the 400 scan lines shown.
  EXPECT_EQ(lines, range(1, 402, 1));
  EXPECT_EQ(s.frame_now() - f0, 403u) << "402 split lines after one retrace wait";
  EXPECT_EQ(s.pc.vga().start_address(), 0x7FFF);
}

TEST(Transitions, SlideOutPositionIsASignedWord) {
  struct Case {
    int step;
    std::vector<int> positions;  // slide_position at each split line
  };
  // 40000 is -25536 as a signed word, at most 401: the slide goes on to
  // 80000 - 65536 = 14464.  0x8000 alternates -32768, 0 and ends at 0.
  for (Case c : {Case{402, {402}}, Case{40000, {-25536, 14464}}, Case{0x8000, {-32768, 0}}}) {
    Show s;
    s.b().set_word(data_at::slide_out_step, static_cast<std::uint16_t>(c.step));
    s.m().bios_set_mode(0x13);
    std::vector<int> seen;
    Recorder rec;
    rec.on = [&](const pc::Machine&, std::uint64_t, std::uint64_t) {
      // Read as signed, as the slide compares it. Only changes are kept, so seen starts with the
      // value left from before the slide.
      int p = s.b().sword(data_at::slide_position);
      if (seen.empty() || seen.back() != p) seen.push_back(p);
    };
    s.m().add_time_observer(&rec);
    std::uint64_t f0 = s.frame_now();
    s.player().slide_out();
    s.m().remove_time_observer(&rec);
    EXPECT_EQ(s.frame_now() - f0, 1 + c.positions.size()) << c.step;
    // Must come after the frame check, which uses the size of positions. The loop takes each Case
    // by value, so it may be changed here.
    c.positions.insert(c.positions.begin(), 400);  // the carried value, before the first step
    EXPECT_EQ(seen, c.positions) << c.step;
  }
}

TEST(Transitions, SplitLineWritesRegister18AndBit4Of07AndClearsBit6Of09) {
  Show s;
  s.m().bios_set_mode(0x13);
  // The starting values make stray writes visible: 0xEF has only bit 4 clear, and 0xFF in register
  // 09 has bit 6 set. 0x1AB has bit 8 set, so 07 becomes 0xFF; 0x2CD has it clear, so 07 returns
  // to 0xEF.
  s.pc.vga().set_crtc(0x07, 0xEF);
  s.pc.vga().set_crtc(0x09, 0xFF);
  std::uint64_t f0 = s.frame_now();
  s.player().set_split_line(0x1AB);
  EXPECT_EQ(s.frame_now() - f0, 1u) << "one retrace wait";
  EXPECT_EQ(s.pc.vga().crtc(0x18), 0xAB);
  EXPECT_EQ(s.pc.vga().crtc(0x07), 0xFF) << "bit 4 takes bit 8, the rest kept";
  EXPECT_EQ(s.pc.vga().crtc(0x09), 0xBF) << "bit 6 cleared, the rest kept";
  s.player().set_split_line(0x2CD);
  EXPECT_EQ(s.pc.vga().crtc(0x18), 0xCD);
  EXPECT_EQ(s.pc.vga().crtc(0x07), 0xEF) << "bit 9 of the value is not written";
  EXPECT_EQ(s.pc.vga().line_compare(), 0x0CD);
}

TEST(Transitions, DissolveWithAFullOrderDrawsAndClearsTheWholeScreen) {
  Show s;
  for (int i = 0; i < order_bytes; ++i) {
    // 37 and 160 share no factor, so 160 steps visit each block once. An order byte holds the
    // block row in its high four bits and the column in its low four: block 37 is row 2, column 5,
    // or 0x25.
    int block = (i * 37) % 160;  // each block once, out of order
    s.b().set_byte(static_cast<std::uint16_t>(data_at::dissolve_in_order + i),
                   static_cast<std::uint8_t>((block / 16) << 4 | block % 16));
    s.b().set_byte(static_cast<std::uint16_t>(data_at::dissolve_out_order + i),
                   static_cast<std::uint8_t>((block / 16) << 4 | block % 16));
  }
  s.m().bios_set_mode(0x13);
  std::uint64_t f0 = s.frame_now();
  s.player().dissolve_in();
  EXPECT_EQ(s.frame_now() - f0, 160u);
  for (int i = 0; i < picture_bytes; ++i)
    ASSERT_EQ(s.pc.vga().a000()[static_cast<std::uint16_t>(i)], s.b().pixel(i % 320, i / 320)) << i;
  for (int i = 0; i < palette_bytes; ++i) ASSERT_EQ(s.dac(i), s.pal(i));
  pc::Palette before = s.pc.vga().dac();
  f0 = s.frame_now();
  s.player().dissolve_out();
  EXPECT_EQ(s.frame_now() - f0, 160u);
  for (int i = 0; i < picture_bytes; ++i)
    ASSERT_EQ(s.pc.vga().a000()[static_cast<std::uint16_t>(i)], 0) << i;
  EXPECT_EQ(s.pc.vga().dac(), before) << "the palette is not touched";
}

TEST(Transitions, CarriedZeroOrderDoesTheTopLeftBlock160Times) {
  Show s;
  s.m().bios_set_mode(0x13);
  int draws = 0;
  Recorder rec;  // counts frames in which the top left block is (re)drawn
  rec.on = [&](const pc::Machine& m, std::uint64_t from, std::uint64_t to) {
    // Spans over 100 us are taken as waits, not single port accesses. The block's first pixel is
    // 1, which tells it from the cleared screen's 0.
    if (to - from > 100 && m.vga().a000()[0] == s.b().pixel(0, 0)) ++draws;
  };
  s.m().add_time_observer(&rec);
  s.player().dissolve_in();
  s.m().remove_time_observer(&rec);
  EXPECT_EQ(draws, 160);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      std::uint8_t want = x < 20 && y < 20 ? s.b().pixel(x, y) : 0;
      ASSERT_EQ(s.screen(x, y), want) << x << "," << y;
    }
  }
}

TEST(Transitions, BlocksBelowTheScreenAreSkipped) {
  Show s;
  // The bytes run from 0xA0 to 0xFF, block rows 10 to 15. Row 10 would start at y = 200, just
  // below the picture. Skipped blocks still take their frame, so the dissolve lasts 160 frames
  // regardless.
  for (int i = 0; i < order_bytes; ++i)
    s.b().set_byte(static_cast<std::uint16_t>(data_at::dissolve_in_order + i), 0xA0 + i % 0x60);
  s.m().bios_set_mode(0x13);
  std::uint64_t f0 = s.frame_now();
  s.player().dissolve_in();
  EXPECT_EQ(s.frame_now() - f0, 160u);
  // Covers the full 64 KB, not just the 64000 visible bytes, because a block drawn at row 10 would
  // land behind them.
  for (int i = 0; i < 65536; ++i)
    ASSERT_EQ(s.pc.vga().a000()[static_cast<std::uint16_t>(i)], 0) << i;
}

TEST(Transitions, ShowPictureTakesNoFrameAndLeavesNoSplit) {
  Show s;
  s.m().bios_set_mode(0x13);
  // Compared with the mode's own value afterwards, so the test does not depend on what that value
  // is.
  int split = s.pc.vga().line_compare();
  std::uint64_t t0 = s.pc.now_us();
  s.player().show_picture();
  EXPECT_EQ(s.pc.now_us() - t0, palette_load_us);
  EXPECT_EQ(s.pc.vga().line_compare(), split);
  EXPECT_EQ(s.pc.vga().start_address(), 0);
  EXPECT_EQ(s.screen(319, 199), s.b().pixel(319, 199));
}

}  // namespace
}  // namespace intro_test
