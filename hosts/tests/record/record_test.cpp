// Recordings read back with the libraries that made them: an intro run's
// pictures at their times against the renderer's frames, and the sound
// against a WAV recording of the same run, in step with the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "decoded.h"
#include "hosts/audio/wav_out.h"
#include "hosts/headless.h"
#include "hosts/record/encoder.h"
#include "hosts/record/picture_fill.h"
#include "hosts/record/recording.h"
#include "intro/block.h"
#include "intro/player.h"
#include "pc/keyscript.h"
#include "pc/machine.h"
#include "testkit.h"

namespace {

namespace fs = std::filesystem;
using hosts::record::Format;

// The renderer's picture at the start of every display frame of a run,
// kept where it changes, and the screen the run left at its end.
class Watched : public pc::TimeObserver {
 public:
  struct Shown {
    std::uint64_t from_us;
    pc::FrameInputs inputs;
  };
  void time_passing(const pc::Machine& machine, std::uint64_t from_us,
                    std::uint64_t to_us) override {
    for (std::uint64_t n = pc::Clock::frame_at(from_us); pc::Clock::frame_start_us(n) < to_us;
         ++n) {
      if (pc::Clock::frame_start_us(n) < from_us) continue;
      keep(pc::frame_inputs(machine.vga(), n), pc::Clock::frame_start_us(n));
    }
  }
  void end(const pc::Machine& machine) {
    keep(pc::frame_inputs(machine.vga(), machine.clock().frame()), machine.clock().now_us());
  }
  // What was on screen at `t_us`.
  const pc::FrameInputs& at(std::uint64_t t_us) const {
    auto it = std::upper_bound(shown.begin(), shown.end(), t_us,
                               [](std::uint64_t t, const Shown& s) { return t < s.from_us; });
    return std::prev(it)->inputs;
  }
  std::vector<Shown> shown;

 private:
  void keep(pc::FrameInputs inputs, std::uint64_t at_us) {
    if (shown.empty() || !(shown.back().inputs == inputs))
      shown.push_back({at_us, std::move(inputs)});
  }
};

const char* extension(Format f) {
  return f == Format::mkv ? ".mkv" : f == Format::mp4 ? ".mp4" : ".webm";
}

// Runs `program` on a headless PC with a recording into `path` (and, when
// given, a WAV recording of its sound instead).
struct RecordedRun {
  hosts::HeadlessHost host;
  pc::Machine machine{host, pc::ClockKind::virtual_time};
  Watched watched;
  std::uint64_t end_us = 0;

  void go(const fs::path& path, const std::string& keys,
          const std::function<void(pc::Machine&)>& program, pc::AudioOut* sound = nullptr) {
    std::string error;
    auto rec = hosts::record::make_recording(path, {}, &error);
    ASSERT_TRUE(rec) << error;
    machine.set_key_script(pc::parse_key_script(keys, "keys"));
    machine.add_time_observer(rec.get());
    machine.add_time_observer(&watched);
    machine.set_audio_out(sound ? sound : rec.get());
    try {
      program(machine);
    } catch (const pc::ProgramExit&) {
    }
    machine.run_exit_guards();
    machine.remove_time_observer(rec.get());
    machine.remove_time_observer(&watched);
    watched.end(machine);
    end_us = machine.clock().now_us();
    ASSERT_TRUE(rec->finish(machine, &error)) << error;
  }
};

void play_intro(pc::Machine& m) {
  auto block = std::make_unique<intro::Block>(intro::default_block());
  intro::play(m, *block);
}

// The picture as the recording fills it, R + G + B of every other dot of
// every other line.
std::vector<float> brightness(const std::vector<std::uint32_t>& px, int width, int height) {
  std::vector<float> v;
  for (int y = 0; y < height; y += 2)
    for (int x = 0; x < width; x += 2) {
      const std::uint32_t c = px[static_cast<std::size_t>(y) * width + x];
      v.push_back(static_cast<float>((c >> 16 & 255) + (c >> 8 & 255) + (c & 255)));
    }
  return v;
}

class Recorded : public testing::TestWithParam<Format> {
 protected:
  void SetUp() override {
    if (!hosts::record::can_record()) GTEST_SKIP() << "this build cannot record";
  }
  fs::path file(const std::string& stem) const {
    return dir_.path() / (stem + extension(GetParam()));
  }
  testkit::TempDir dir_;
};

// The intro from its text screen through the show and the dissolve to the
// end screen: every picture of the file is the renderer's frame of that
// time (the .mkv pixel for pixel, at the very times the frames began; the
// others correlated over 0.99 at 60 frames a second), and the end screen
// stays for the hold after the run.
TEST_P(Recorded, IntroPicturesAreTheRenderersFramesAtTheirTimes) {
  RecordedRun run;
  const fs::path path = file("intro");
  run.go(path, "<wait:1500> <Esc> <wait:100>", play_intro);
  ASSERT_GT(run.watched.shown.size(), 50u);

  recordtest::Decoded d;
  std::string error;
  const bool lossless = GetParam() == Format::mkv;
  const int scale = lossless ? 1 : 2;
  std::vector<std::uint32_t> expected(static_cast<std::size_t>(720 * scale) * 400 * scale);
  pc::Frame frame;
  std::size_t checked = 0, mismatched = 0;
  std::int64_t first_us = 0;
  double worst = 1.0;
  ASSERT_TRUE(recordtest::decode(
      path,
      [&](const recordtest::Picture& p) {
        ASSERT_EQ(p.width, 720 * scale);
        ASSERT_EQ(p.height, 400 * scale);
        // The container may start every stream a little late (the Opus
        // encoder's delay in .webm): times count from the first picture's.
        if (checked == 0) first_us = p.at_us;
        const std::int64_t t_us = p.at_us - first_us;
        std::uint64_t at_us = static_cast<std::uint64_t>(t_us);
        if (lossless) {
          // Its time is the time a frame began, to the millisecond Matroska keeps.
          const auto& s = run.watched.shown;
          auto it = std::find_if(s.begin(), s.end(), [&](const Watched::Shown& w) {
            return (w.from_us + 500) / 1000 * 1000 == at_us;
          });
          ASSERT_NE(it, s.end()) << "a picture at " << at_us << " us, when no frame began";
          at_us = it->from_us;
        } else {
          const std::int64_t k = (t_us * 60 + 500000) / 1000000;
          ASSERT_LE(std::abs(t_us - k * 1000000 / 60), 1000) << "not a 60th of a second";
          at_us = static_cast<std::uint64_t>((2 * k + 1) * 1000000 / 120);  // its middle
        }
        pc::render(run.watched.at(at_us), frame);
        hosts::record::fill_picture(frame, p.width, p.height, expected.data(),
                                    static_cast<std::size_t>(p.width));
        ++checked;
        if (lossless) {
          if (p.pixels != expected) ++mismatched;
          return;
        }
        const std::vector<float> a = brightness(p.pixels, p.width, p.height);
        const std::vector<float> b = brightness(expected, p.width, p.height);
        // A flat picture (a blank screen) has nothing to correlate: its dots
        // are to be within a few steps of it.
        const bool flat = std::all_of(b.begin(), b.end(), [&](float v) { return v == b[0]; });
        double c = recordtest::correlation(a.data(), b.data(), a.size());
        if (flat) {
          double off = 0;
          for (std::size_t i = 0; i < a.size(); ++i) off += std::abs(a[i] - b[i]);
          c = off / static_cast<double>(a.size()) < 6 ? 1.0 : 0.0;
        }
        if (c < 0.99) ADD_FAILURE() << "picture at " << t_us << " us: correlation " << c;
        worst = std::min(worst, c);
      },
      d, &error))
      << error;
  EXPECT_EQ(mismatched, 0u);
  EXPECT_GT(worst, 0.99);
  // Shown at 4:3 (WebM keeps the display size in whole pixels).
  EXPECT_NEAR(static_cast<double>(d.aspect_num) / d.aspect_den, 4.0 / 3.0, 0.001)
      << d.aspect_num << ":" << d.aspect_den;
  if (lossless) {
    EXPECT_EQ(checked, run.watched.shown.size());  // every change, nothing more
    EXPECT_NEAR(static_cast<double>(d.duration_us),
                static_cast<double>(run.end_us + hosts::record::end_hold_us), 1000);
  } else {
    EXPECT_EQ(checked, (run.end_us + hosts::record::end_hold_us) * 60 / 1000000 + 1);
  }
}

// A tone that starts as the screen turns white.
struct Tone : pc::AudioSource {
  std::uint64_t n = 0;
  void render(std::int16_t* out, std::size_t frames) override {
    for (std::size_t i = 0; i < frames; ++i, ++n)
      out[i] = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 440 * n / 10000.0));
  }
};

// The screen turns white at 300 ms with a tone for 500 ms; the tone's
// half second passes in one wait, or (`by_frame`) in waits for the retrace,
// as time passes on the real clock.
void flash_and_beep(pc::Machine& m, bool by_frame = false) {
  Tone tone;
  m.delay_ms(300);
  pc::Segment& page = m.vga().b800();
  for (std::uint16_t i = 0; i < 4000; i += 2) {
    page[i] = 0xDB;
    page[static_cast<std::uint16_t>(i + 1)] = 0x0F;
  }
  m.audio_out()->start(hosts::audio::usual_rate_hz, &tone);
  if (by_frame) {
    while (m.clock().now_us() < 800000) m.wait_retrace();
  } else {
    m.delay_ms(500);
  }
  m.audio_out()->stop();
  m.delay_ms(200);
}

std::vector<float> wav_samples(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<float> v;
  for (std::size_t i = 44; i + 1 < bytes.size(); i += 2)
    v.push_back(
        static_cast<float>(static_cast<std::int16_t>(
            static_cast<std::uint8_t>(bytes[i]) | static_cast<std::uint8_t>(bytes[i + 1]) << 8)) /
        32768.0f);
  return v;
}

// The sound is the WAV recording's (sample for sample in .mkv, within the
// codec's error after alignment in the others), and it starts with the
// picture it goes with, within a frame.
TEST_P(Recorded, SoundIsTheWavRecordingsAndKeepsStepWithThePicture) {
  const fs::path wav = dir_.path() / "beep.wav";
  {
    auto out = hosts::audio::make_wav_out(wav);
    ASSERT_TRUE(out);
    RecordedRun by_wav;
    by_wav.go(
        file("unused"), "", [](pc::Machine& m) { flash_and_beep(m); }, out.get());
    ASSERT_TRUE(out->finish(nullptr));
  }
  const std::vector<float> reference = wav_samples(wav);
  ASSERT_EQ(reference.size(), 10000u);  // 1 s at the kit's rate

  RecordedRun run;
  const fs::path path = file("beep");
  run.go(path, "", [](pc::Machine& m) { flash_and_beep(m); });
  recordtest::Decoded d;
  std::string error;
  std::int64_t change_us = -1;
  ASSERT_TRUE(recordtest::decode(
      path,
      [&](const recordtest::Picture& p) {
        if (change_us < 0 && (p.pixels[p.pixels.size() / 2] & 0xFF) > 0x80) change_us = p.at_us;
      },
      d, &error))
      << error;
  ASSERT_GE(change_us, 0);
  const bool lossless = GetParam() == Format::mkv;
  const double frame_us = 1e6 / (lossless ? 70 : 60);

  // The sound at the WAV's rate: the decoded one brought down to it.
  ASSERT_GT(d.rate_hz, 0);
  std::vector<float> sound;
  if (lossless) {
    sound = d.samples;
    ASSERT_EQ(sound.size(), 10000u + hosts::record::end_hold_us / 100);
    for (std::size_t i = 0; i < reference.size(); ++i)
      ASSERT_EQ(sound[i], reference[i]) << "sample " << i;
    for (std::size_t i = reference.size(); i < sound.size(); ++i) ASSERT_EQ(sound[i], 0.0f);
  } else {
    // 48 kHz to 10 kHz: the nearest sample at each of the WAV's times.
    for (std::size_t i = 0; i < reference.size(); ++i) {
      const std::size_t j = i * static_cast<std::size_t>(d.rate_hz) / 10000;
      sound.push_back(j < d.samples.size() ? d.samples[j] : 0.0f);
    }
    double best = -1;
    int best_lag = 0;
    for (int lag = -50; lag <= 50; ++lag) {
      const std::size_t from = 1000, n = reference.size() - 2000;
      const double c = recordtest::correlation(&reference[from], &sound[from + lag], n);
      if (c > best) best = c, best_lag = lag;
    }
    EXPECT_GT(best, 0.99) << "lag " << best_lag;
    EXPECT_LT(std::abs(best_lag * 100.0), frame_us)
        << "the sound is off by " << best_lag * 100 << " us";
  }
  // The first sound, against the first white picture.
  std::size_t first = 0;
  while (first < d.samples.size() && std::abs(d.samples[first]) < 0.1f) ++first;
  const double sound_us = static_cast<double>(first) * 1e6 / d.rate_hz;
  EXPECT_LT(std::abs(sound_us - static_cast<double>(change_us)), frame_us)
      << "picture at " << change_us << " us, sound at " << sound_us << " us";
  EXPECT_NEAR(sound_us, 300000, frame_us);
}

// A sound device that pulls as program time passes, as one would on the
// real clock.
struct PacedDevice : pc::AudioOut, pc::TimeObserver {
  pc::AudioSource* source = nullptr;
  std::vector<float> heard;
  bool start(int, pc::AudioSource* s) override {
    source = s;
    return true;
  }
  void stop() override { source = nullptr; }
  void time_passing(const pc::Machine&, std::uint64_t from_us, std::uint64_t to_us) override {
    const std::uint64_t n = to_us * 10000 / 1000000 - from_us * 10000 / 1000000;
    std::vector<std::int16_t> block(n);
    if (source) source->render(block.data(), block.size());
    for (std::int16_t v : block) heard.push_back(static_cast<float>(v) / 32768.0f);
  }
};

// Played as it is recorded, the device hears the recording's own samples, a
// tenth of a second behind.
TEST(RecordedSound, IsPlayedAsItIsRecorded) {
  if (!hosts::record::can_record()) GTEST_SKIP() << "this build cannot record";
  testkit::TempDir dir;
  std::string error;
  auto rec = hosts::record::make_recording(dir.path() / "live.mkv", {}, &error);
  ASSERT_TRUE(rec) << error;
  hosts::HeadlessHost host;
  pc::Machine machine(host, pc::ClockKind::virtual_time);
  PacedDevice device;
  rec->play_on(&device);
  machine.add_time_observer(rec.get());
  machine.add_time_observer(&device);
  machine.set_audio_out(rec.get());
  flash_and_beep(machine, true);
  machine.remove_time_observer(&device);
  machine.remove_time_observer(rec.get());
  ASSERT_TRUE(rec->finish(machine, &error)) << error;
  EXPECT_EQ(device.source, nullptr);  // stopped with the tune

  Tone tone;
  std::vector<std::int16_t> expected(4000);
  tone.render(expected.data(), expected.size());
  std::size_t first = 0;
  while (first < device.heard.size() && device.heard[first] == 0.0f) ++first;
  // The tone began at 300 ms and is heard from the frame that has the
  // lead queued, at 400 ms.
  EXPECT_NEAR(static_cast<double>(first), 4001, 143);
  ASSERT_GE(device.heard.size(), first + expected.size());
  for (std::size_t i = 1; i < expected.size(); ++i)
    ASSERT_EQ(device.heard[first + i - 1], static_cast<float>(expected[i]) / 32768.0f) << i;
}

INSTANTIATE_TEST_SUITE_P(Formats, Recorded, testing::Values(Format::mkv, Format::mp4, Format::webm),
                         [](const testing::TestParamInfo<Format>& i) {
                           return std::string(extension(i.param) + 1);
                         });

}  // namespace
