// Recording a run as a video, the programs as processes: the same file with
// either clock, the sound of an interview program's run as its WAV
// recording has it, and a recording that ends by a signal or a failed write
// leaves a whole file or none, never one in pieces.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "decoded.h"
#include "faults.h"
#include "hosts/record/encoder.h"
#include "process.h"
#include "programs.h"

namespace systest {
namespace {

namespace fs = std::filesystem;

const std::string intro = std::string(BBS_BIN_DIR) + "/intro";

ProcessResult run_intro(const fs::path& dir, const std::string& keys,
                        std::vector<std::string> extra, ProcessSpec spec = {}) {
  write_file(dir / "keys", keys);
  spec.argv = {intro, "--video=none", "--keys=" + (dir / "keys").string()};
  spec.argv.insert(spec.argv.end(), extra.begin(), extra.end());
  spec.dir = dir;
  return run_process(spec);
}

// The entries of `dir` but the key script.
std::vector<std::string> left_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename() != "keys") names.push_back(e.path().filename().string());
  return names;
}

class Recording : public testing::Test {
 protected:
  void SetUp() override {
    if (!hosts::record::can_record()) GTEST_SKIP() << "this build cannot record";
  }
};

// A key script gives the same file on the real clock as on the virtual one,
// byte for byte, in every format.
TEST_F(Recording, IsTheSameFileWithEitherClock) {
  for (const char* ext : {".mkv", ".mp4", ".webm"}) {
    SCOPED_TRACE(ext);
    ScratchDir dir;
    const std::string keys = "<wait:700> <Esc> <wait:100>";
    for (const char* clock : {"virtual", "real"}) {
      const ProcessResult r =
          run_intro(dir.path(), keys,
                    {std::string("--clock=") + clock, std::string("--record=") + clock + ext});
      ASSERT_EQ(r.exit_code, 0) << r.err;
    }
    const std::string by_virtual = read_file(dir.path() / (std::string("virtual") + ext));
    ASSERT_GT(by_virtual.size(), 1000u);
    EXPECT_TRUE(by_virtual == read_file(dir.path() / (std::string("real") + ext)));
  }
}

// An interview program's tune, recorded in the video, is its WAV recording
// sample for sample (then the silence of the hold at the end).
TEST_F(Recording, SoundOfAMemberRunIsItsWavRecording) {
  const Program member = programs().front();
  ScratchDir dir;
  write_file(dir.path() / "keys", member.keys(1));
  for (const char* out : {"--audio=tune.wav", "--record=tune.mkv"}) {
    ProcessSpec spec;
    spec.argv = {member.binary, "--video=none", "--keys=" + (dir.path() / "keys").string(), out};
    spec.dir = dir.path();
    const ProcessResult r = run_process(spec);
    ASSERT_EQ(r.exit_code, member.exit_code) << out << ": " << r.err;
  }
  const std::string wav = read_file(dir.path() / "tune.wav");
  ASSERT_GT(wav.size(), 44u + 20000);
  recordtest::Decoded d;
  std::string error;
  ASSERT_TRUE(recordtest::decode(
      dir.path() / "tune.mkv", [](const recordtest::Picture&) {}, d, &error))
      << error;
  EXPECT_EQ(d.audio_codec, "flac");
  const std::size_t samples = (wav.size() - 44) / 2;
  ASSERT_GE(d.samples.size(), samples);
  bool audible = false;
  for (std::size_t i = 0; i < samples; ++i) {
    const auto lo = static_cast<std::uint8_t>(wav[44 + 2 * i]);
    const auto hi = static_cast<std::uint8_t>(wav[45 + 2 * i]);
    const float expected = static_cast<float>(static_cast<std::int16_t>(lo | hi << 8)) / 32768.0f;
    ASSERT_EQ(d.samples[i], expected) << "sample " << i;
    audible = audible || expected != 0;
  }
  EXPECT_TRUE(audible);
  for (std::size_t i = samples; i < d.samples.size(); ++i) ASSERT_EQ(d.samples[i], 0.0f);
}

// SIGTERM on the real clock ends the run as Ctrl+Break does: the recording
// is finished and named, and decodes to the time the run had.
TEST_F(Recording, SigtermLeavesAWholeFileOfWhatWasRecorded) {
  for (const char* name : {"v.mkv", "v.mp4", "v.webm"}) {
    SCOPED_TRACE(name);
    ScratchDir dir;
    ProcessSpec spec;
    spec.started = [](int pid) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      kill(pid, SIGTERM);
    };
    const ProcessResult r = run_intro(dir.path(), "<wait:60000> <Esc>",
                                      {"--clock=real", std::string("--record=") + name}, spec);
    EXPECT_EQ(r.exit_code, 255) << r.err;
    EXPECT_EQ(left_in(dir.path()), std::vector<std::string>{name});
    recordtest::Decoded d;
    std::string error;
    ASSERT_TRUE(recordtest::decode(
        dir.path() / name, [](const recordtest::Picture&) {}, d, &error))
        << error;
    EXPECT_GT(d.pictures, 30);
    // About the 1.5 s the run had, and the hold.
    EXPECT_GT(d.duration_us, 2500000);
    EXPECT_LT(d.duration_us, 6000000);
  }
}

// A write that fails (past the file-size limit, a full disk) ends the run
// with exit code 70 and the reason, and leaves no file at all.
TEST_F(Recording, AFailedWriteEndsTheRunAndLeavesNoFile) {
  struct Case {
    const char* what;
    const char* reason;
  };
  for (const Case& c :
       {Case{"file-size limit", "File too large"}, Case{"full disk", "No space left on device"}}) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    const fs::path run_dir = dir.path() / "run", why = dir.path() / "why";
    fs::create_directories(run_dir);
    ProcessSpec spec;
    const bool limit = std::string(c.what) == "file-size limit";
    spec.in_child = [&] {
      if (limit) {
        const struct rlimit l { 300000, 300000 };
        return setrlimit(RLIMIT_FSIZE, &l) == 0 ? 0 : 77;
      }
      const std::string reason = make_full_in_child(run_dir);
      if (reason.empty()) return 0;
      write_file(why, reason);
      return 77;
    };
    write_file(dir.path() / "keys", "<wait:20000> <Esc>");
    spec.argv = {intro, "--video=none", "--keys=" + (dir.path() / "keys").string(),
                 "--record=" + (run_dir / "v.mkv").string()};
    spec.dir = dir.path();
    const ProcessResult r = run_process(spec);
    if (r.exit_code == 77) {
      std::cerr << "skipped: " << read_file(why) << "\n";
      continue;
    }
    EXPECT_EQ(r.exit_code, 70) << r.err;
    EXPECT_NE(
        r.err.find("recording " + (run_dir / "v.mkv").string() + ": cannot write: " + c.reason),
        std::string::npos)
        << r.err;
    EXPECT_TRUE(left_in(run_dir).empty());  // neither the file nor its temporary one
  }
}

// The encoder is a module beside the program: a program copied away from it
// says where it looked and records nothing; beside it again, it records.
TEST_F(Recording, AProgramWithoutItsEncoderModuleSaysSoAndLeavesNoFile) {
  ScratchDir dir;
  const fs::path alone = dir.path() / "alone", bin = alone / "bin";
  fs::create_directories(bin);
  fs::copy_file(intro, bin / "intro");
  write_file(dir.path() / "keys", "<wait:300> <Esc>");
  ProcessSpec spec;
  spec.argv = {(bin / "intro").string(), "--video=none", "--clock=virtual",
               "--keys=" + (dir.path() / "keys").string(), "--record=v.mkv"};
  spec.dir = alone;
  ProcessResult r = run_process(spec);
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_NE(r.err.find("is not installed (looked in " + bin.string() + " and " +
                       (alone / "lib" / "bbsport").string() + ")"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(alone / "v.mkv"));
  // Where an installed tree keeps it.
  const fs::path module = fs::path(intro).parent_path() / "libbbsport-record.so";
  fs::create_directories(alone / "lib" / "bbsport");
  fs::copy_file(module, alone / "lib" / "bbsport" / module.filename());
  r = run_process(spec);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_GT(fs::file_size(alone / "v.mkv"), 1000u);
}

}  // namespace
}  // namespace systest
