// The mixer: the decoded tune, channel volumes, the speaker's levels, and
// commands from the program while the output pulls on its own thread.
#include "sound/mixer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <libopenmpt/libopenmpt_ext.hpp>
#include <thread>
#include <vector>

#include "test_mod.h"

namespace sound {
namespace {

constexpr int rate_hz = 10000;

std::vector<std::int16_t> pull(Mixer& m, std::size_t frames) {
  std::vector<std::int16_t> out(frames, 1234);
  m.render(out.data(), out.size());
  return out;
}

TEST(Mixer, SilentUntilATunePlays) {
  Mixer m;
  auto out = pull(m, 500);
  EXPECT_EQ(sound_test::rms(out.data(), out.size()), 0.0);
}

// The level after a change, once it has taken hold: the decoder applies it
// at its next tick (20 ms at the default tempo) and ramps to it.
double level_after(Mixer& m, Mixer::Volumes v) {
  m.post(v);
  pull(m, 400);
  return sound_test::rms(pull(m, 2000).data(), 2000);
}

TEST(Mixer, ChannelVolumesScaleTheirChannelOnly) {
  Mixer m;
  m.post(Mixer::Play{decode_module(sound_test::make_mod(1, 0, 2)), Output::clean, rate_hz});
  const double full = level_after(m, {{255, 255, 255, 255}});
  EXPECT_GT(full, 1000.0);
  EXPECT_EQ(level_after(m, {{255, 255, 0, 255}}), 0.0);
  EXPECT_NEAR(level_after(m, {{0, 0, 255, 0}}), full, full * 0.01);
  EXPECT_NEAR(level_after(m, {{0, 0, 128, 0}}), full / 2, full * 0.05);
}

TEST(Mixer, LoopsForEver) {
  Mixer m;
  auto module = decode_module(sound_test::make_mod(1));
  const double length_s = module->get_duration_seconds();
  m.post(Mixer::Play{module, Output::clean, rate_hz});
  pull(m, static_cast<std::size_t>((3 * length_s + 0.5) * rate_hz));
  // Past three passes the tone has come back with the first row.
  auto later = pull(m, 2000);
  EXPECT_GT(sound_test::rms(later.data(), later.size()), 1000.0);
}

TEST(Mixer, SpeakerPlaysSixtyFourLevels) {
  Mixer clean, speaker;
  clean.post(Mixer::Play{decode_module(sound_test::make_mod(1)), Output::clean, rate_hz});
  speaker.post(Mixer::Play{decode_module(sound_test::make_mod(1)), Output::speaker, rate_hz});
  auto a = pull(clean, 4000), b = pull(speaker, 4000);
  bool coarser = false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(b[i] % 1024, 0) << i;
    EXPECT_LE(std::abs(a[i] - b[i]), 1023) << i;
    coarser |= a[i] != b[i];
  }
  EXPECT_TRUE(coarser);
  EXPECT_EQ(speaker_level(-1), -1024);
  EXPECT_EQ(speaker_level(32767), 31744);
}

TEST(Mixer, HaltSilencesAndCommandsCrossThreads) {
  Mixer m;
  m.post(Mixer::Play{decode_module(sound_test::make_mod(4)), Output::clean, rate_hz});
  std::atomic<bool> done = false;
  std::thread output([&] {
    std::vector<std::int16_t> block(256);
    while (!done) m.render(block.data(), block.size());
  });
  for (int i = 0; i < 200; ++i) m.post(Mixer::Volumes{{static_cast<std::uint8_t>(i), 0, 0, 0}});
  m.post(Mixer::Halt{});
  done = true;
  output.join();
  EXPECT_EQ(sound_test::rms(pull(m, 1000).data(), 1000), 0.0);
}

}  // namespace
}  // namespace sound
