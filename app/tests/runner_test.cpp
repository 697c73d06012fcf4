// The shared boot, driven as a user would drive a program: a tiny program
// that writes to the screen and echoes keys, run through run_main.
#include "app/runner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "app/options.h"
#include "testkit.h"

namespace {

// What one call of run_main left behind: its exit code and everything it wrote to the two standard
// streams.
struct Result {
  int code;
  std::string err;
  std::string out;
};

// Writes "Hello" on row 1, then echoes every key until Enter starts row 2.
void echo_program(pc::Machine& m) {
  pc::Console& con = m.console();
  // This attribute comes back as the second byte of each cell in the raw snapshot checked below.
  con.set_attr(0x1E);
  con.clrscr();
  con.write("Hello");
  // The loop has no exit of its own. The run ends inside read_char when the key script is used up
  // or there is no keyboard, which the tests see as exit code 255.
  for (;;) {
    std::uint8_t c = con.read_char();
    if (c == 13) {
      con.writeln();
    } else {
      con.write(c);
    }
  }
}

// Runs `info` with `args`, capturing what it writes.
Result run_program(const app::ProgramInfo& info, std::vector<std::string> args) {
  // run_main gets a normal argument vector, so a program name goes first and the options start at
  // index 1.
  args.insert(args.begin(), "test");
  std::vector<char*> argv;
  // The pointers refer to the strings' own buffers, so `args` must not change from here until
  // run_main returns.
  for (std::string& a : args) argv.push_back(a.data());
  // argv ends with a null pointer as for a real main; the count passed below comes from `args` and
  // leaves it out.
  argv.push_back(nullptr);
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  int code = app::run_main(static_cast<int>(args.size()), argv.data(), info);
  std::string out = testing::internal::GetCapturedStdout();
  return {code, testing::internal::GetCapturedStderr(), out};
}

// The short form for tests that need no tunes, footer or load_inputs. Without a program it runs
// echo_program, which ends only through its keyboard input.
Result run(std::vector<std::string> args, std::function<void(pc::Machine&)> program = echo_program,
           std::vector<app::ProgramOption> options = {}) {
  app::ProgramInfo info;
  info.name = "test";
  info.summary = "a test program";
  info.options = std::move(options);
  info.run = std::move(program);
  return run_program(info, std::move(args));
}

// Binary mode keeps bytes such as the \r\n in the PNG signature unchanged on every platform. A
// file that cannot be opened gives an empty string, so the comparison in the test fails instead of
// crashing.
std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Without a newline find gives npos, and the whole string is returned.
std::string first_line(const std::string& s) {
  return s.substr(0, s.find('\n'));
}

TEST(Runner, HeadlessRunWithKeysAndSnapshots) {
  testkit::TempDir tmp;
  auto p = [&](const char* name) { return (tmp.path() / name).string(); };
  // In program time "a" comes at 0 ms and "b" at 200 ms, so the snapshots at 199 and 200 fall on
  // either side of the second key.
  std::ofstream(p("k.keys")) << "\"a\" <wait:200> \"b\" <Enter> # then the script ends\n";
  Result r = run({"--video=none", "--keys=" + p("k.keys"), "--snapshot=" + p("out.txt"),
                  "--snapshot=" + p("out.png"), "--snapshot=" + p("early.txt@199"),
                  "--snapshot=" + p("at.txt@200"), "--snapshot=" + p("raw.bin")});
  EXPECT_EQ(r.code, 255);
  EXPECT_EQ(r.err, "test: key script ended\n");

  std::string txt = slurp(p("out.txt"));
  // A row has 80 columns: the 7 characters of "Helloab" and 73 blanks. The final Enter moves only
  // the cursor, so it leaves no mark here.
  EXPECT_EQ(first_line(txt), "Helloab" + std::string(73, ' '));
  EXPECT_EQ(std::count(txt.begin(), txt.end(), '\n'), 25);
  EXPECT_EQ(slurp(p("out.png")).substr(0, 8), "\x89PNG\r\n\x1a\n");
  std::string bin = slurp(p("raw.bin"));
  // 80 columns x 25 rows x 2 bytes, character then attribute, make 4000. This must hold before the
  // substr below is worth checking.
  ASSERT_EQ(bin.size(), 4000u);
  // The literal is split because "\x1Ee" would be read as one longer hex escape, the letter e
  // being a hex digit.
  EXPECT_EQ(bin.substr(0, 4),
            "H\x1E"
            "e\x1E");

  // --eight-dot renders the snapshots with 8-dot cells, as the window shows them.
  r = run({"--video=none", "--eight-dot", "--keys=" + p("k.keys"), "--snapshot=" + p("8.png")});
  // The width follows the 8-byte signature and the length and type of the first chunk, 4 bytes
  // each, so it starts at byte 16, high byte first: 0x02D0 is 720. The length of 4 is given
  // because the leading NULs would otherwise end the string at once.
  EXPECT_EQ(slurp(p("out.png")).substr(16, 4), std::string("\0\0\x02\xD0", 4));  // 720
  EXPECT_EQ(slurp(p("8.png")).substr(16, 4), std::string("\0\0\x02\x80", 4));    // 640

  // The state at a time is the state from then on: "b" was echoed at 200 ms.
  EXPECT_EQ(first_line(slurp(p("early.txt"))), "Helloa" + std::string(74, ' '));
  EXPECT_EQ(first_line(slurp(p("at.txt"))), "Helloab" + std::string(73, ' '));
}

TEST(Runner, SnapshotWhoseTimeNeverCameIsReported) {
  testkit::TempDir tmp;
  // The script is over at 50 ms of program time, long before the 5000 ms asked for.
  std::ofstream(tmp.path() / "k.keys") << "<wait:50> \"x\"";
  Result r = run({"--video=none", "--keys=" + (tmp.path() / "k.keys").string(),
                  "--snapshot=" + (tmp.path() / "late.txt@5000").string()});
  // The missed snapshot adds a line to the report but leaves the exit code of the ended key script
  // in place.
  EXPECT_EQ(r.code, 255);
  EXPECT_EQ(r.err, "test: key script ended\ntest: snapshot " +
                       (tmp.path() / "late.txt@5000").string() +
                       " not taken: the run ended at 50 ms of program time\n");
  EXPECT_FALSE(std::filesystem::exists(tmp.path() / "late.txt"));
}

// A snapshot that cannot be written makes the exit code 70, after the
// program's own end; the others are still taken.
TEST(Runner, SnapshotThatCannotBeWrittenGivesExitCode70) {
  testkit::TempDir tmp;
  bool ended = false;
  // The directory is never created, so opening the file must fail.
  const std::string bad = (tmp.path() / "no-dir" / "x.txt").string();
  // The bad snapshot comes first, so good.txt shows that the runner went on after the failure.
  Result r =
      run({"--video=none", "--snapshot=" + bad, "--snapshot=" + (tmp.path() / "good.txt").string()},
          [&](pc::Machine& m) {
            m.at_exit([&] { ended = true; });
            m.console().write("x");
          });
  // The program returns normally, which alone would give 0; the failed snapshot turns that into
  // 70.
  EXPECT_EQ(r.code, 70);
  EXPECT_TRUE(ended);
  EXPECT_NE(r.err.find("test: snapshot " + bad + ": "), std::string::npos) << r.err;
  EXPECT_TRUE(std::filesystem::exists(tmp.path() / "good.txt"));
}

// A recording that is a file the program reads (here by a hard link) would
// destroy it before it is read: refused before anything runs.
TEST(Runner, ARecordingThatIsAnInputIsRefused) {
  testkit::TempDir tmp;
  const auto block = tmp.path() / "show.blk", wav = tmp.path() / "show.wav";
  std::ofstream(block) << "the program's input";
  // Both names now lead to the same file, so comparing the paths as text would not find the clash.
  std::filesystem::create_hard_link(block, wav);
  std::string block_file;
  app::ProgramInfo info;
  info.name = "test";
  info.summary = "a test program";
  info.run = [](pc::Machine&) {};
  // The reference points into the vector, so it is good only until another option is added.
  app::ProgramOption& block_option =
      info.options.emplace_back("--block", &block_file, "a file the run reads");
  // Marks the value as an input of the run, which is what the recording is compared with.
  block_option.existing_file = true;
  const Result r =
      run_program(info, {"--video=none", "--audio=" + wav.string(), "--block=" + block.string()});
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err, "test: --audio=" + wav.string() + ": it is " + block.string() +
                       ", an input of this run\n");
  // An unchanged text shows that the recording was not opened for writing, as that would have
  // emptied the file.
  EXPECT_EQ(slurp(block), "the program's input");
}

// A program's own input that is bad ends the run as a bad command line: one
// line, exit code 2, before the program runs or any output (here the
// recording) is opened.
TEST(Runner, ABadInputOfTheProgramIsRefusedBeforeAnythingOpens) {
  testkit::TempDir tmp;
  const auto wav = tmp.path() / "show.wav";
  bool ran = false;
  app::ProgramInfo info;
  info.name = "test";
  info.summary = "a test program";
  info.run = [&](pc::Machine&) { ran = true; };
  // The exception carries the message without the program's name; the runner puts "test: " before
  // it.
  info.load_inputs = [] { throw app::UsageError("show.blk: not a content block"); };
  const Result r = run_program(info, {"--video=none", "--audio=" + wav.string()});
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err, "test: show.blk: not a content block\n");
  EXPECT_FALSE(ran);
  EXPECT_FALSE(std::filesystem::exists(wav));
}

TEST(Runner, BadCommandLinesGiveOneLineAndExitCode2BeforeAnythingRuns) {
  testkit::TempDir tmp;
  std::ofstream(tmp.path() / "bad.keys") << "<Enter>\n  <Nope> \"x\"";
  std::string bad_keys = (tmp.path() / "bad.keys").string();
  struct Case {
    std::vector<std::string> args;
    std::string expect_in_message;
  };
  // Each case pairs bad arguments with a piece of text the message must contain. The last has
  // control characters in a file name, which must appear as visible escapes such as \x1b, since
  // the raw bytes could change the terminal's state.
  const Case cases[] = {
      {{"--bogus"}, "--bogus"},
      {{"--keys=" + bad_keys}, bad_keys + ":2:3: unknown key: '<Nope>'"},
      {{"--keys=" + (tmp.path() / "missing.keys").string()}, "cannot read key script"},
      {{"--keys=" + tmp.path().string()}, "cannot read key script"},
#ifndef _WIN32
      {{"--keys=/dev/zero"}, "cannot read key script /dev/zero: it is larger than 16 MiB"},
#endif
      {{"--video=cinema"}, "--video"},
      {{"--clock=fast"}, "--clock"},
      {{"--snapshot=shot.jpg"}, "shot.jpg"},
      {{"--audio=music.mp3"}, "music.mp3"},
      {{"--scale=-1"}, "--scale: Value -1 not in range 0 to 16"},
      {{"--scale=17"}, "--scale: Value 17 not in range 0 to 16"},
      {{"--keys="}, "--keys: the value is empty"},  // not the next argument
      {{"--snapshot=x.png@-5"}, "the time \"-5\" is not a whole number of milliseconds"},
      {{"--colors=rainbow"}, "--colors"},
      {{"extra"}, "extra"},
      {{"--audio=" + (tmp.path() / "no-dir" / "x.wav").string()}, "cannot record"},
      {{"--keys=" + (tmp.path() / "a\x1b]0;x\x07.keys").string()}, "a\\x1b]0;x\\x07.keys"},
  };
  // Every case also asks for this valid snapshot, so its absence shows that the run stopped before
  // any machine had a screen to save.
  const std::filesystem::path shot = tmp.path() / "shot.txt";
  for (const Case& c : cases) {
    bool ran = false;
    std::vector<std::string> args = c.args;
    // The bad arguments stand between two good ones, so they are met neither first nor last on the
    // line.
    args.insert(args.begin(), "--video=none");
    args.push_back("--snapshot=" + shot.string());
    Result r = run(args, [&](pc::Machine&) { ran = true; });
    EXPECT_EQ(r.code, 2) << c.args[0];
    EXPECT_FALSE(ran) << c.args[0];
    EXPECT_FALSE(std::filesystem::exists(shot)) << c.args[0];  // no machine, no snapshot
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(r.err.rfind("test: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.expect_in_message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find_first_of("\x1b\x07"), std::string::npos) << r.err;
  }
}

TEST(Runner, ProgramOptionsHelpAndVersion) {
  std::string tune;
  // The option keeps a pointer to `tune`, which the runner fills in while parsing; the string must
  // outlive every run that uses `add`.
  const std::vector<app::ProgramOption> add = {{"--tune", &tune, "the tune"}};
  bool ran = false;
  Result r = run(
      {"--video=none", "--tune=x.mod"}, [&](pc::Machine&) { ran = true; }, add);
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(ran);
  EXPECT_EQ(tune, "x.mod");
  EXPECT_EQ(r.err, "");

  // --version and --help must end the run before the program starts, so a call of the lambda is
  // itself a failure.
  r = run(
      {"--version"}, [&](pc::Machine&) { ADD_FAILURE(); }, add);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out.rfind("test ", 0), 0u) << r.out;

  r = run(
      {"--help"}, [&](pc::Machine&) { ADD_FAILURE(); }, add);
  EXPECT_EQ(r.code, 0);
  // The list mixes shared options, host options and the program's own --tune, which must all show
  // up in one help text.
  for (const char* opt : {"--video", "--audio", "--clock", "--keys", "--snapshot", "--scale",
                          "--no-hold", "--eight-dot", "--colors", "--charset", "--tune"}) {
    EXPECT_NE(r.out.find(opt), std::string::npos) << opt;
  }
}

TEST(Runner, ExitCodesAndReportsOfTheProgram) {
  struct Case {
    std::function<void(pc::Machine&)> program;
    int code;
    std::string err;
  };
  // The three ways to end early: an exit code chosen by the program, a runtime error, here from a
  // blank in a DOS file name, and a C++ exception that nothing in the program catches.
  const Case cases[] = {
      {[](pc::Machine& m) { m.dos().exit(1); }, 1, ""},
      {[](pc::Machine& m) {
         pc::TextFile f;
         m.dos().create(f, "A B");
       },
       123,
       "test: runtime error 123 (invalid file name) creating A B: not a valid DOS file name\n"},
      {[](pc::Machine&) { throw std::runtime_error("boom"); }, 70, "test: internal error: boom\n"},
  };
  for (const Case& c : cases) {
    bool guard_ran = false;
    Result r = run({"--video=none"}, [&](pc::Machine& m) {
      // Registered before the case runs, so the check below shows that exit handlers run on each
      // of these paths, the exception included.
      m.at_exit([&] { guard_ran = true; });
      c.program(m);
    });
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.err, c.err);
    EXPECT_TRUE(guard_ran);
  }
}

TEST(Runner, AudioNamesAreNotFileNamesInAnyCase) {
  for (std::string audio : {"NONE", "None", "AUTO"}) {
    // Starts as a non-null marker that is never dereferenced. Finding nullptr later proves both
    // that the program ran and that the machine had no sound output.
    pc::AudioOut* out = reinterpret_cast<pc::AudioOut*>(1);
    Result r =
        run({"--video=none", "--audio=" + audio}, [&](pc::Machine& m) { out = m.audio_out(); });
    EXPECT_EQ(r.code, 0) << audio << r.err;
    EXPECT_EQ(out, nullptr) << audio;  // the headless host has no sound output
    // Had the value been taken for a recording's name, a file called NONE or AUTO would now lie in
    // the current directory.
    EXPECT_FALSE(std::filesystem::exists(audio)) << audio;
  }
}

// The host's device is asked for only when the sound goes there: a device
// opened for a run with no sound keeps a sound server busy, and some leak.
TEST(Runner, SoundGoesToOneDestinationAndTheDeviceOnlyWhenUsed) {
  using app::AudioChoice;
  using D = app::SoundDestination;
  // The rows fix the precedence: `none` silences even a video recording, and a WAV recording wins
  // over a video one. The host's device is left for the automatic choice with no video.
  struct Case {
    AudioChoice audio;
    bool wav, video;
    D expected;
  } cases[] = {
      {AudioChoice::automatic, false, false, D::host_device},
      {AudioChoice::automatic, false, true, D::video_recording},
      {AudioChoice::none, false, false, D::nowhere},
      {AudioChoice::none, false, true, D::nowhere},
      {AudioChoice::record, true, false, D::wav_recording},
      {AudioChoice::record, true, true, D::wav_recording},
  };
  for (const Case& c : cases)
    EXPECT_EQ(app::sound_destination(c.audio, c.wav, c.video), c.expected)
        << static_cast<int>(c.audio) << c.wav << c.video;
}

TEST(Runner, ClockFollowsTheHostUnlessChosen) {
  // Set by the program while it runs, since the machine exists only during run_main.
  pc::ClockKind kind{};
  Result r = run({"--video=none"}, [&](pc::Machine& m) {
    kind = m.clock().kind();
    m.delay_ms(60000);  // a minute of program time, at once
  });
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(kind, pc::ClockKind::virtual_time);

  // Taken before the run, so the time measured includes start-up. That makes only a lower bound a
  // sound check; steady_clock keeps it free of changes to the system time.
  auto start = std::chrono::steady_clock::now();
  r = run({"--video=none", "--clock=real"}, [&](pc::Machine& m) {
    kind = m.clock().kind();
    m.delay_ms(30);
  });
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(kind, pc::ClockKind::real);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

TEST(Runner, NoKeysOnTheHeadlessHostEndsAtTheFirstKeyWait) {
  // The default echo_program writes its text and then asks for a key that can never come. The run
  // must end there with a hint instead of waiting forever.
  Result r = run({"--video=none"});
  EXPECT_EQ(r.code, 255);
  EXPECT_EQ(r.err, "test: no keyboard input (give a key script with --keys)\n");
}

}  // namespace
