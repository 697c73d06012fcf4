// The kit on the emulated PC: the device list and prompt as the user sees
// them, load-and-play statuses, the recording of a run, and the tune stopped
// on every way out.
#include "sound/minimod.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "environment.h"
#include "hosts/audio/wav_out.h"
#include "pc/cp437.h"
#include "test_mod.h"
#include "testkit.h"

namespace sound {
namespace {

// An output that only notes what the kit does with it.
class FakeOut : public pc::AudioOut {
 public:
  // Always succeeds, so the kit keeps this output and must call stop() on it later. The source is
  // noted but never pulled: no render() comes from here.
  bool start(int rate_hz, pc::AudioSource* source) override {
    ++starts;
    rate = rate_hz;
    this->source = source;
    return true;
  }
  void stop() override {
    ++stops;
    source = nullptr;
  }
  int starts = 0, stops = 0, rate = 0;
  pc::AudioSource* source = nullptr;
};

// Sets or clears BLASTER for one test.
class Blaster {
 public:
  // A null value removes the variable, so a BLASTER set on the machine running the tests cannot
  // change the result.
  explicit Blaster(const char* value) {
    if (value)
      testkit::set_env("BLASTER", value);
    else
      testkit::unset_env("BLASTER");
  }
  ~Blaster() { testkit::unset_env("BLASTER"); }
};

// The starting device 0 is also device_pc_speaker, so a run that ends before a choice looks like
// "a"; the exit code or the screen tells them apart.
struct Choice {
  std::uint16_t device = 0;
  std::string screen;
  int exit_code = 0;
};

// Runs a whole program around one select_device() call, with `keys` as its typed input. The screen
// is read after the run, so it shows what the program left there.
Choice choose(const char* keys, bool with_output, Variant variant = Variant::member) {
  testkit::Pc pc(keys);
  FakeOut out;
  if (with_output) pc.machine().set_audio_out(&out);
  Choice c;
  c.exit_code = pc.run([&](pc::Machine& m) {
    MiniMod kit(m, variant);
    kit.init();
    c.device = kit.select_device();
  });
  c.screen = pc.screen_text();
  return c;
}

// The first rows of a screen, without their trailing blanks.
std::vector<std::string> rows(const std::string& screen, std::size_t n) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (out.size() < n && start <= screen.size()) {
    // The last row has no line break: find() gives npos, min() cuts it to the size, and `start`
    // then passes the end and stops the loop. "a\nb" gives "a" and "b" even when n is 5.
    std::size_t end = std::min(screen.find('\n', start), screen.size());
    std::string line = screen.substr(start, end - start);
    // On an all-blank row find_last_not_of() gives npos, which plus 1 wraps to 0, so the whole row
    // is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    out.push_back(line);
    start = end + 1;
  }
  return out;
}

TEST(DeviceChoice, ListsTheOfferedDevices) {
  struct Case {
    bool output;
    const char* blaster;
    Variant variant;
    const char* sound_blaster;  // its line, or none
  };
  // The Sound Blaster line depends on the output alone: the second case has a good BLASTER and
  // still no line. Its port digit is 2 when BLASTER is unset or, as with A290, outside 210 to 260.
  const Case cases[] = {
      {false, nullptr, Variant::member, nullptr},
      {false, "A240 I5 D1", Variant::board, nullptr},
      {true, nullptr, Variant::member, "h.    █>SB BEST Choice·220█"},
      {true, "A240 I5 D1", Variant::board, "h.    █>SB BEST Choice·240█"},
      {true, "A290", Variant::member, "h.    █>SB BEST Choice·220█"},
  };
  for (const Case& c : cases) {
    Blaster env(c.blaster);
    Choice got = choose("\"p\"", c.output, c.variant);
    EXPECT_EQ(got.device, device_none);
    std::vector<std::string> want = {"a.    █■PC shiz Speaker  ■█"};
    if (c.sound_blaster) want.push_back(c.sound_blaster);
    // The blank after the prompt's colon is missing here because rows() cuts trailing blanks.
    for (const char* line : {"p.    █■Forget the sound!■█", "", "Select an output device :", ""})
      want.push_back(line);
    EXPECT_EQ(rows(got.screen, want.size()), want) << (c.blaster ? c.blaster : "-");
  }
}

TEST(DeviceChoice, OnlyAnOfferedLowerCaseLetterIsTaken) {
  // Upper case, digits, Esc, Enter, arrows, letters of devices not offered
  // and an extended key whose scan code reads as "p" (0x70) do nothing; the
  // accepted letter is echoed and the line ended.
  Choice c = choose("\"AHP07\" <Esc> <Enter> <Up> <Down> <scan:112> \"bhqz\" \"a\"", false);
  // A device of 0 alone would prove little, being Choice's starting value; the normal exit and the
  // echoed letter show that "a" was taken.
  EXPECT_EQ(c.exit_code, 0);
  EXPECT_EQ(c.device, device_pc_speaker);
  const std::vector<std::string> want = {"a.    █■PC shiz Speaker  ■█",
                                         "p.    █■Forget the sound!■█", "",
                                         "Select an output device : a", ""};
  EXPECT_EQ(rows(c.screen, 5), want);

  Choice sb = choose("\"H\" \"h\"", true);
  EXPECT_EQ(sb.device, device_sound_blaster);
  // With the Sound Blaster offered the list has three lines and a blank one, so the prompt is the
  // fifth row, index 4.
  EXPECT_EQ(rows(sb.screen, 5).at(4), "Select an output device : h");
}

TEST(DeviceChoice, TheNoSoundEntryIsNotEchoed) {
  testkit::Pc pc("\"p\"");
  pc.run([&](pc::Machine& m) {
    MiniMod kit(m, Variant::member);
    kit.init();
    EXPECT_EQ(kit.select_device(), device_none);
  });
  // The prompt fills 26 columns with its closing blank; column 27 is where an echoed letter would
  // stand. row_text() is used since rows() would drop these blanks.
  EXPECT_EQ(pc.row_text(4, 1, 27), "Select an output device :  ");
  // The line is ended even though the letter is not shown, so the cursor waits at the start of the
  // next row.
  EXPECT_EQ(pc.machine().console().wherex(), 1);
  EXPECT_EQ(pc.machine().console().wherey(), 5);
}

TEST(DeviceChoice, CtrlBreakAtThePromptEndsTheProgram) {
  Choice c = choose("\"Q\" <Ctrl-Break> \"a\"", false);
  // This 255 is the program's exit code, not device_none; the "a" after the break is never taken.
  EXPECT_EQ(c.exit_code, 255);
}

// ---- load and play

class LoadAndPlay : public ::testing::Test {
 protected:
  // Each call makes a new kit, and replacing the old one stops its tune. A test of a second load
  // on the same kit must therefore call load_and_play() itself.
  std::uint16_t play(const std::string& name = "QORapp.dat") {
    // No wait comes in here, so the calls need no program run around them.
    kit = std::make_unique<MiniMod>(pc.machine(), Variant::member);
    kit->init();
    kit->set_channel_volumes(255, 255, 255, 255);
    return kit->load_and_play(device_sound_blaster, 10000, 0, 4, name);
  }
  void put(const std::vector<std::uint8_t>& bytes, const std::string& name = "QORapp.dat") {
    sound_test::write_file(pc.dir() / name, bytes);
  }

  // Members are destroyed in reverse order, so `kit` stays last: its destructor may still call
  // stop() on `out`.
  testkit::Pc pc;
  FakeOut out;
  std::unique_ptr<MiniMod> kit;
  void SetUp() override { pc.machine().set_audio_out(&out); }
  void TearDown() override { kit.reset(); }
};

TEST_F(LoadAndPlay, FilesThatAreNoModule) {
  std::vector<std::uint8_t> good = sound_test::make_mod(2);
  std::vector<std::uint8_t> truncated(good.begin(), good.end() - 1);
  // Keeps the 1084-byte header and 1024 bytes of pattern data, which is one pattern (64 * 4 * 4).
  std::vector<std::uint8_t> no_patterns(good.begin(), good.begin() + 1084 + 1024);
  std::vector<std::uint8_t> random(20000);
  // The fixed seed gives the same bytes on every run.
  std::mt19937 rng(5);
  for (auto& b : random) b = static_cast<std::uint8_t>(rng());
  std::vector<std::uint8_t> eight_channels = good;
  // The tag fills offsets 1080 to 1083, the last four bytes of the header.
  std::copy_n("8CHN", 4, eight_channels.begin() + 1080);
  std::vector<std::uint8_t> tagged_random = random;
  // With a good tag in place, only the checks behind the tag can refuse these bytes.
  std::copy_n("M.K.", 4, tagged_random.begin() + 1080);

  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {{"zero bytes", {}},
                        {"truncated sample", truncated},
                        {"missing patterns", no_patterns},
                        {"random bytes", random},
                        {"random bytes with a tag", tagged_random},
                        {"eight channels", eight_channels}};
  for (const Case& c : cases) {
    put(c.bytes);
    EXPECT_EQ(play(), status::not_a_mod) << c.what;
    EXPECT_FALSE(kit->playing()) << c.what;
  }
  EXPECT_EQ(play("NOFILE.dat"), status::not_a_mod);
  EXPECT_EQ(play("bad?name"), status::not_a_mod);
  std::filesystem::create_directory(pc.dir() / "DIR.dat");
  EXPECT_EQ(play("DIR.dat"), status::not_a_mod);  // a directory is no module, nor too big
  // Each refusal comes before load_and_play() touches the output.
  EXPECT_EQ(out.starts, 0);
}

TEST_F(LoadAndPlay, ModulesOverTheFreeMemoryDoNotFit) {
  put(sound_test::make_mod(1, 4));  // four samples of 128 KiB: over 512 KiB
  // Guards the test's own data: were the file within the limit, the status below would say nothing
  // about size.
  ASSERT_GT(std::filesystem::file_size(pc.dir() / "QORapp.dat"), free_memory_bytes);
  EXPECT_EQ(play(), status::out_of_memory);
  // Three such samples take about 384 KiB, so the file fits with its header and pattern.
  put(sound_test::make_mod(1, 3));
  ASSERT_LE(std::filesystem::file_size(pc.dir() / "QORapp.dat"), free_memory_bytes);
  EXPECT_EQ(play(), status::ok);
}

TEST_F(LoadAndPlay, ASecondLoadWhilePlaying) {
  put(sound_test::make_mod(1));
  EXPECT_EQ(play(), status::ok);
  EXPECT_TRUE(kit->playing());
  EXPECT_EQ(out.starts, 1);
  EXPECT_EQ(out.rate, 10000);
  EXPECT_NE(out.source, nullptr);
  // Called on the kit directly, because play() would replace it and so stop the first tune.
  EXPECT_EQ(kit->load_and_play(device_sound_blaster, 10000, 0, 4, "QORapp.dat"),
            status::already_playing);
  EXPECT_EQ(out.starts, 1);
  kit->stop();
  kit->stop();  // nothing plays: nothing happens
  // The second stop() returns early, as nothing is playing, and does not reach the output.
  EXPECT_EQ(out.stops, 1);
  EXPECT_EQ(kit->load_and_play(device_sound_blaster, 10000, 0, 4, "QORapp.dat"), status::ok);
  EXPECT_EQ(out.starts, 2);
}

TEST_F(LoadAndPlay, TheProgramDirectoryIsLookedInSecond) {
  testkit::TempDir install;
  sound_test::write_file(install.path() / "QORapp.dat", sound_test::make_mod(1));
  EXPECT_EQ(play(), status::not_a_mod);  // no program directory: only the current one
  pc.machine().dos().set_program_dir(install.path());
  EXPECT_EQ(play(), status::ok);
  kit->stop();
  // Three bytes are no module, so not_a_mod shows that this file was read and that the good one in
  // the program's directory was not tried after it.
  put({1, 2, 3});  // the current directory's file comes first
  EXPECT_EQ(play(), status::not_a_mod);
}

// As DOS names: a tune copied from a DOS disk in capitals is found in both places.
TEST_F(LoadAndPlay, TheTuneIsFoundWithoutRegardToCaseInBothPlaces) {
  testkit::TempDir install;
  sound_test::write_file(install.path() / "QORAPP.DAT", sound_test::make_mod(1));
  pc.machine().dos().set_program_dir(install.path());
  // Only the program's directory has the tune here, in capitals, so find_tune() must take the name
  // as the disk spells it.
  EXPECT_EQ(play(), status::ok);
  kit->stop();
  sound_test::write_file(pc.dir() / "qorapp.dat", {1, 2, 3});
  EXPECT_EQ(play(), status::not_a_mod);  // the current directory's, matched in its case
}

TEST_F(LoadAndPlay, WithoutAnOutputTheTuneStillCountsAsPlaying) {
  // Takes back the output that SetUp() gave the machine.
  pc.machine().set_audio_out(nullptr);
  put(sound_test::make_mod(1));
  EXPECT_EQ(play(), status::ok);
  EXPECT_TRUE(kit->playing());
  EXPECT_EQ(kit->load_and_play(device_pc_speaker, 10000, 0, 4, "QORapp.dat"),
            status::already_playing);
  EXPECT_EQ(out.starts, 0);
}

// ---- a recorded run

TEST(Recording, TheWavHoldsTheRunsProgramTime) {
  struct Case {
    const char* key;
    std::uint16_t device;
  };
  for (const Case c : {Case{"\"h\"", device_sound_blaster}, Case{"\"a\"", device_pc_speaker}}) {
    // The process number keeps test processes running at the same time from sharing one file.
    const auto wav_path = std::filesystem::temp_directory_path() /
                          ("minimod-run-" + std::to_string(::getpid()) + ".wav");
    std::uint64_t end_us = 0, start_us = 0, stop_us = 0;
    {
      // The block ends before the file is read back, so the output that writes it is gone by then.
      testkit::Pc pc(c.key);
      std::filesystem::copy_file(std::filesystem::path(BBS_TUNE_DIR) / "QORapp.dat",
                                 pc.dir() / "QORapp.dat");
      auto wav = hosts::audio::make_wav_out(wav_path);
      pc.machine().set_audio_out(wav.get());
      const int code = pc.run([&](pc::Machine& m) {
        MiniMod kit(m, Variant::member);
        kit.init();
        EXPECT_EQ(kit.select_device(), c.device);
        // Silence before the tune, to check that the recording also covers the time when nothing
        // plays.
        m.console().delay(137);
        start_us = m.clock().now_us();
        ASSERT_EQ(kit.load_and_play(c.device, 10000, 0, 4, "QORapp.dat"), status::ok);
        // 40 waits of 53 ms let the tune sound for 2120 ms of the program's clock.
        for (int i = 0; i < 40; ++i) m.console().delay(53);
        stop_us = m.clock().now_us();
        kit.stop();
        m.console().delay(301);
      });
      EXPECT_EQ(code, 0);
      end_us = pc.now_us();
    }
    const sound_test::Wav w = sound_test::read_wav(wav_path);
    std::filesystem::remove(wav_path);
    EXPECT_EQ(w.rate_hz, 10000);
    // At 10000 Hz one sample stands for 100 us, so a run of 2,558,000 us would give 25,580
    // samples.
    ASSERT_EQ(w.samples.size(), end_us * 10000 / 1000000);
    // The same 100 us a sample turns times into indexes: a start at 137,000 us is sample 1370.
    const std::size_t a = start_us / 100, b = stop_us / 100;
    EXPECT_EQ(sound_test::rms(w.samples.data(), a), 0.0);
    EXPECT_GT(sound_test::rms(w.samples.data() + a, b - a), 500.0);
    EXPECT_EQ(sound_test::rms(w.samples.data() + b, w.samples.size() - b), 0.0);
    if (c.device == device_pc_speaker) {
      // 64 levels over the 65,536 values of a 16-bit sample lie 1024 apart, so each speaker sample
      // is a multiple of 1024.
      for (std::size_t i = a; i < b; ++i) ASSERT_EQ(w.samples[i] % 1024, 0) << i;
    }
  }
}

// ---- every way out

TEST(WaysOut, TheTuneStopsOnCtrlBreakAndOnARunTimeError) {
  struct Case {
    const char* keys;
    std::function<void(pc::Machine&)> then;
    int code;
  };
  const Case cases[] = {
      {"\"h\" <Ctrl-Break>", [](pc::Machine& m) { m.console().read_char(); }, 255},
      {"\"h\"",
       [](pc::Machine& m) {
         // A file name DOS does not accept raises the run-time error, which ends the program with
         // code 123.
         pc::TextFile f;
         m.dos().create(f, "bad?name");
       },
       123},
  };
  for (const Case& c : cases) {
    testkit::Pc pc(c.keys);
    sound_test::write_file(pc.dir() / "QORapp.dat", sound_test::make_mod(1));
    FakeOut out;
    pc.machine().set_audio_out(&out);
    // The kit lives on past the program's end, as a program-wide one does:
    // only the exit guard can stop it.
    MiniMod kit(pc.machine(), Variant::member);
    const int code = pc.run([&](pc::Machine& m) {
      kit.init();
      kit.load_and_play(kit.select_device(), 10000, 0, 4, "QORapp.dat");
      // A failed ASSERT leaves the lambda, so the way out is tried only with a tune playing.
      ASSERT_TRUE(kit.playing());
      c.then(m);
    });
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(out.starts, 1);
    // Counted while `kit` is still alive, so this stop came from the exit guard and not from the
    // destructor.
    EXPECT_EQ(out.stops, 1);
    EXPECT_FALSE(kit.playing());
  }
}

TEST(WaysOut, AKitThatGoesOutOfScopeStops) {
  testkit::Pc pc("\"h\"");
  sound_test::write_file(pc.dir() / "QORapp.dat", sound_test::make_mod(1));
  FakeOut out;
  pc.machine().set_audio_out(&out);
  pc.run([&](pc::Machine& m) {
    MiniMod kit(m, Variant::board);
    kit.init();
    kit.load_and_play(kit.select_device(), 10000, 0, 4, "QORapp.dat");
    m.exit(0);
  });
  // The exit guard and the destructor both call stop(); whichever comes second finds nothing
  // playing, so the output sees one call.
  EXPECT_EQ(out.stops, 1);
}

}  // namespace
}  // namespace sound
