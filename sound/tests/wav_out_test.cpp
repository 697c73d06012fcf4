// The WAV recording follows program time to the sample, whatever the spans.
#include "hosts/audio/wav_out.h"

#include <gtest/gtest.h>
#include <unistd.h>  // getpid: mingw-w64 has it too

#include "test_mod.h"

namespace {

// A source that counts its samples: 1, 2, 3, ...
class Counter : public pc::AudioSource {
 public:
  void render(std::int16_t* out, std::size_t frames) override {
    for (std::size_t i = 0; i < frames; ++i) out[i] = static_cast<std::int16_t>(++n_);
  }

 private:
  int n_ = 0;
};

std::filesystem::path temp_wav(const char* name) {
  return std::filesystem::temp_directory_path() /
         (std::string(name) + "-" + std::to_string(::getpid()) + ".wav");
}

#ifndef _WIN32
// The file a recording at `path` is written in until it ends: hidden beside
// its name.
std::filesystem::path being_written(const std::filesystem::path& path) {
  const std::string prefix = "." + path.filename().string() + ".";
  for (const auto& e : std::filesystem::directory_iterator(path.parent_path()))
    if (e.path().filename().string().rfind(prefix, 0) == 0) return e.path();
  return {};
}
#endif

TEST(WavOut, HoldsExactlyTheProgramTimesSamples) {
  const auto path = temp_wav("span");
  Counter source;
  {
    auto out = hosts::audio::make_wav_out(path);
    ASSERT_NE(out, nullptr);
    // 0.25 s of silence, play from there, stop at 0.75 s, end at 1.0003 s, in
    // uneven spans that fall between samples.
    std::uint64_t t = 0;
    auto advance = [&](std::uint64_t to) {
      for (; t + 333 < to; t += 333) out->time_passed(t, t + 333);
      out->time_passed(t, to);
      t = to;
    };
    advance(250'000);
    ASSERT_TRUE(out->start(10000, &source));
    advance(750'000);
    out->stop();
    // Valid as soon as it stops, under its temporary name; the name itself
    // comes when the recording ends.  (On Windows the file being written is
    // the writer's alone, opened unshared, until it takes its name.)
    EXPECT_FALSE(std::filesystem::exists(path));
#ifndef _WIN32
    const sound_test::Wav mid = sound_test::read_wav(being_written(path));
    EXPECT_EQ(mid.samples.size(), 7500u);
#endif
    advance(1'000'300);
  }
  const sound_test::Wav wav = sound_test::read_wav(path);
  EXPECT_EQ(wav.rate_hz, 10000);
  ASSERT_EQ(wav.samples.size(), 10003u);
  for (std::size_t i = 0; i < 2500; ++i) ASSERT_EQ(wav.samples[i], 0) << i;
  for (std::size_t i = 2500; i < 7500; ++i)
    ASSERT_EQ(wav.samples[i], static_cast<std::int16_t>(i - 2499)) << i;
  for (std::size_t i = 7500; i < wav.samples.size(); ++i) ASSERT_EQ(wav.samples[i], 0) << i;
  std::filesystem::remove(path);
}

TEST(WavOut, ARunWithoutSoundIsSilenceAtTheKitRate) {
  const auto path = temp_wav("silent");
  {
    auto out = hosts::audio::make_wav_out(path);
    ASSERT_NE(out, nullptr);
    out->time_passed(0, 1'234'567);
  }
  const sound_test::Wav wav = sound_test::read_wav(path);
  EXPECT_EQ(wav.rate_hz, 10000);
  EXPECT_EQ(wav.samples.size(), 12345u);
  EXPECT_EQ(sound_test::rms(wav.samples.data(), wav.samples.size()), 0.0);
  std::filesystem::remove(path);
}

TEST(WavOut, OneRatePerRecording) {
  const auto path = temp_wav("rate");
  Counter source;
  auto out = hosts::audio::make_wav_out(path);
  ASSERT_TRUE(out->start(22050, &source));
  out->stop();
  EXPECT_FALSE(out->start(10000, &source));
  EXPECT_TRUE(out->start(22050, &source));
  out.reset();
  EXPECT_EQ(sound_test::read_wav(path).rate_hz, 22050);
  std::filesystem::remove(path);
  EXPECT_EQ(hosts::audio::make_wav_out("/nonexistent-dir/x.wav"), nullptr);
}

#ifndef _WIN32  // a full device: /dev/full
// A write that fails ends the recording with its reason, once; a file that
// cannot be created is refused with its reason.
TEST(WavOut, AFailedWriteIsReportedWithItsReason) {
  Counter source;
  std::string error;
  auto out = hosts::audio::make_wav_out("/dev/full", &error);
  ASSERT_NE(out, nullptr) << error;
  try {
    out->start(10000, &source);
    out->time_passed(0, 100'000);
    ADD_FAILURE() << "the write to a full device went through";
  } catch (const hosts::audio::RecordingError& e) {
    EXPECT_EQ(std::string(e.what()), "recording /dev/full: cannot write: No space left on device");
  }
  out->stop();
  EXPECT_TRUE(out->finish(&error));  // reported already

  EXPECT_EQ(hosts::audio::make_wav_out("/nonexistent-dir/x.wav", &error), nullptr);
  EXPECT_EQ(error, "No such file or directory");
}
#endif

}  // namespace
