// Palette fades: every step's DAC contents, the round trip, and the program
// time that the port accesses and the pauses take.
#include <algorithm>
#include <vector>

#include "fx_testing.h"
#include "textfx/textfx.h"

namespace {

// One step: the start index to 0x3C8 and 768 components to 0x3C9, 1 us each.
constexpr std::uint64_t step_port_us = 1 + 768;
// The read at the start of fade_out: 0 to 0x3C7 and 768 reads of 0x3C9.
constexpr std::uint64_t read_port_us = 1 + 768;
constexpr int steps = 64;

pc::Palette test_palette() {
  pc::Palette p{};
  for (std::size_t i = 0; i < p.size(); ++i)
    p[i] = static_cast<std::uint8_t>((i * 7 + i / 3 * 5) % 64);
  p[200 * 3 + 0] = 63;  // entry 200: red 63, green 10, blue 0
  p[200 * 3 + 1] = 10;
  p[200 * 3 + 2] = 0;
  p[255 * 3 + 2] = 63;  // an entry text mode never shows
  return p;
}

// Mid-pause times of each step, for a fade whose first step's writes start at t0.
std::vector<std::uint64_t> step_times(std::uint64_t t0, std::uint16_t delay_ms) {
  std::vector<std::uint64_t> t;
  for (int k = 1; k <= steps; ++k)
    t.push_back(t0 + k * step_port_us + (k - 1) * delay_ms * 1000ull + delay_ms * 500ull);
  return t;
}

TEST(Fades, EveryStepAndTheRoundTrip) {
  constexpr std::uint16_t delay_ms = 2;
  const pc::Palette original = test_palette();
  testkit::Pc pc;
  pc.run([&](pc::Machine& m) {
    m.bios_set_dac_block(0, 256, original.data());
    textfx::Fx fx(m, textfx::Variant::member);
    const std::uint64_t t0 = m.clock().now_us();
    const auto out_times = step_times(t0 + read_port_us, delay_ms);
    const std::uint64_t t1 = t0 + read_port_us + steps * (step_port_us + delay_ms * 1000);
    const auto in_times = step_times(t1, delay_ms);
    std::vector<std::uint64_t> all = out_times;
    all.insert(all.end(), in_times.begin(), in_times.end());
    fxtest::Sampler sampler(m, all);

    fx.fade_out(delay_ms);
    EXPECT_EQ(m.clock().now_us(), t1);
    EXPECT_EQ(fx.saved_palette(), original);
    EXPECT_EQ(m.vga().dac(), pc::Palette{});
    fx.fade_in(delay_ms);
    EXPECT_EQ(m.clock().now_us(), t1 + steps * (step_port_us + delay_ms * 1000));
    EXPECT_EQ(m.vga().dac(), original);  // all 256 entries, exactly
    EXPECT_EQ(fx.working_palette(), original);

    // Step k of fade_out shows max(v - k, 0); step k of fade_in shows min(k, v).
    for (int k = 1; k <= steps; ++k) {
      SCOPED_TRACE("step " + std::to_string(k));
      ASSERT_TRUE(sampler.has(out_times[k - 1]));
      ASSERT_TRUE(sampler.has(in_times[k - 1]));
      pc::Palette down{}, up{};
      for (std::size_t i = 0; i < original.size(); ++i) {
        down[i] = static_cast<std::uint8_t>(std::max(original[i] - k, 0));
        up[i] = static_cast<std::uint8_t>(std::min<int>(k, original[i]));
      }
      EXPECT_EQ(sampler.at(out_times[k - 1]).dac, down);
      EXPECT_EQ(sampler.at(in_times[k - 1]).dac, up);
    }
    // The 63 component, the brightest there is: one lowering a step, so it is
    // the last to go dark (step 63) and the last to come back (step 63); the
    // 64th step of each fade changes nothing.
    EXPECT_EQ(sampler.at(out_times[61]).dac[600], 1);
    EXPECT_EQ(sampler.at(out_times[62]).dac[600], 0);
    EXPECT_EQ(sampler.at(out_times[62]).dac, sampler.at(out_times[63]).dac);
    EXPECT_EQ(sampler.at(in_times[61]).dac[600], 62);
    EXPECT_EQ(sampler.at(in_times[62]).dac[600], 63);
    EXPECT_EQ(sampler.at(in_times[62]).dac, original);
    // The 10 component: gone at step 10, back at step 10.
    EXPECT_EQ(sampler.at(out_times[8]).dac[601], 1);
    EXPECT_EQ(sampler.at(out_times[9]).dac[601], 0);
    EXPECT_EQ(sampler.at(in_times[9]).dac[601], 10);
    EXPECT_EQ(sampler.at(in_times[63]).dac[601], 10);
  });
}

// With no pause a fade still takes its port accesses: 64 x 769 us.
TEST(Fades, ProgramTimeWithoutPauses) {
  testkit::Pc pc;
  pc.run([&](pc::Machine& m) {
    textfx::Fx fx(m, textfx::Variant::member);
    std::uint64_t t0 = m.clock().now_us();
    fx.fade_out(0);
    EXPECT_EQ(m.clock().now_us() - t0, read_port_us + steps * step_port_us);
    t0 = m.clock().now_us();
    fx.fade_in(0);
    EXPECT_EQ(m.clock().now_us() - t0, steps * step_port_us);
  });
}

// The programs' own durations: fade_out at 15 and 10 ms, fade_in at 7 ms.
TEST(Fades, ProgramTimeWithPauses) {
  testkit::Pc pc;
  pc.run([&](pc::Machine& m) {
    textfx::Fx fx(m, textfx::Variant::member);
    for (std::uint16_t d : {15, 10}) {
      std::uint64_t t0 = m.clock().now_us();
      fx.fade_out(d);
      EXPECT_EQ(m.clock().now_us() - t0, read_port_us + steps * (step_port_us + d * 1000ull));
      t0 = m.clock().now_us();
      fx.fade_in(7);
      EXPECT_EQ(m.clock().now_us() - t0, steps * (step_port_us + 7000ull));
    }
  });
}

TEST(Fades, BlackPaletteStaysBlack) {
  testkit::Pc pc;
  pc.run([&](pc::Machine& m) {
    const pc::Palette black{};
    m.bios_set_dac_block(0, 256, black.data());
    textfx::Fx fx(m, textfx::Variant::member);
    const std::uint64_t t0 = m.clock().now_us();
    fx.fade_out(1);
    EXPECT_EQ(m.clock().now_us() - t0, read_port_us + steps * (step_port_us + 1000));
    EXPECT_EQ(fx.saved_palette(), black);
    fx.fade_in(1);
    EXPECT_EQ(m.vga().dac(), black);
  });
}

// A second pair fades back to what the second fade_out found.
TEST(Fades, SecondPairUsesTheNewPalette) {
  testkit::Pc pc;
  pc.run([&](pc::Machine& m) {
    textfx::Fx fx(m, textfx::Variant::member);
    fx.fade_out(0);
    fx.fade_in(0);
    const pc::Palette second = test_palette();
    m.bios_set_dac_block(0, 256, second.data());
    fx.fade_out(0);
    EXPECT_EQ(fx.saved_palette(), second);
    fx.fade_in(0);
    EXPECT_EQ(m.vga().dac(), second);
  });
}

// fade_in with no fade_out before it fades towards a zero saved palette: it
// writes black 64 times (the programs always pair the two).
TEST(Fades, FadeInWithoutFadeOutWritesBlack) {
  testkit::Pc pc;
  pc.run([&](pc::Machine& m) {
    const pc::Palette p = test_palette();
    m.bios_set_dac_block(0, 256, p.data());
    textfx::Fx fx(m, textfx::Variant::member);
    fx.fade_in(0);
    EXPECT_EQ(m.vga().dac(), pc::Palette{});
  });
}

}  // namespace
