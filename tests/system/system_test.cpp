// The interview programs as a whole, each in turn: hundreds of applications
// in one run, a run under valgrind, and the faults of a real system (a full
// disk, a read-only directory, the directory deleted under the program, no
// free file handles), each ending with the run-time report, its number as
// the exit code and the tune stopped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

#include "app_scripts.h"
#include "faults.h"
#include "file_size_limit.h"
#include "process.h"
#include "programs.h"

namespace systest {
namespace {

namespace fs = std::filesystem;

class System : public testing::TestWithParam<Program> {
 protected:
  const Program& program() const { return GetParam(); }

  // The program as a process in dir/run, keys from dir/keys, no sound device
  // unless `extra` names one.
  ProcessResult run(const ScratchDir& dir, const std::string& keys,
                    std::vector<std::string> extra = {}, std::function<int()> in_child = nullptr,
                    std::function<void(int)> started = nullptr) {
    write_file(dir.path() / "keys", keys);
    ProcessSpec spec;
    spec.argv = {program().binary, "--video=none", "--clock=virtual",
                 "--keys=" + (dir.path() / "keys").string()};
    const bool audio = std::any_of(extra.begin(), extra.end(), [](const std::string& a) {
      return a.rfind("--audio=", 0) == 0;
    });
    if (!audio) spec.argv.push_back("--audio=none");
    spec.argv.insert(spec.argv.end(), extra.begin(), extra.end());
    spec.dir = dir.path() / "run";
    fs::create_directories(spec.dir);
    spec.in_child = std::move(in_child);
    spec.started = std::move(started);
    return run_process(spec);
  }
};

std::string program_name(const testing::TestParamInfo<Program>& info) {
  return info.param.name;
}

// --- soak ---------------------------------------------------------------

TEST_P(System, TwoHundredApplicationsInOneRunWriteEveryFileRight) {
  constexpr int applications = 200;
  ScratchDir dir;
  const ProcessResult r = run(dir, program().keys(applications));
  ASSERT_EQ(r.exit_code, program().exit_code) << r.err;
  RecordProperty("peak_rss_kb", static_cast<int>(r.peak_rss_kb));
  RecordProperty("wall_ms", static_cast<int>(r.wall_s * 1000));
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir.path() / "run")) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, applications);
  for (int i = 0; i < applications; ++i) {
    const std::string name = program().file_name(i);
    // One line on a mismatch: the whole file would drown the report.
    ASSERT_TRUE(read_file(dir.path() / "run" / name) == program().expected_file(i))
        << "application " << i << ": " << name << " is not what was typed";
  }
}

TEST_P(System, ShortRunIsCleanUnderValgrind) {
#if defined(BBS_SANITIZED) || !defined(BBS_VALGRIND)
  GTEST_SKIP() << "valgrind runs on the plain build only";
#else
  ScratchDir dir;
  write_file(dir.path() / "keys", program().keys(2));
  ProcessSpec spec;
  spec.argv = {BBS_VALGRIND,
               "--quiet",
               "--error-exitcode=99",
               "--leak-check=full",
               "--show-leak-kinds=definite,indirect",
               "--errors-for-leak-kinds=definite,indirect",
               program().binary,
               "--video=none",
               "--audio=none",
               "--clock=virtual",
               "--keys=" + (dir.path() / "keys").string()};
  spec.dir = dir.path();
  const ProcessResult r = run_process(spec);
  EXPECT_EQ(r.exit_code, program().exit_code) << r.err;
  EXPECT_EQ(r.err.find("=="), std::string::npos) << r.err;
  EXPECT_TRUE(read_file(dir.path() / program().file_name(1)) == program().expected_file(1));
#endif
}

// --- faults of the file system, whole process -----------------------------

// The report on the DOS screen, and the line for today's user.
void expect_report(const ProcessResult& r, const fs::path& screen, int number) {
  EXPECT_EQ(r.exit_code, number) << r.err;
  EXPECT_NE(r.err.find("runtime error " + std::to_string(number)), std::string::npos) << r.err;
  EXPECT_NE(read_file(screen).find("Runtime error " + std::to_string(number) + "."),
            std::string::npos)
      << read_file(screen);
}

TEST_P(System, FullDiskGivesError101AndTheRecordingIsClosed) {
  ScratchDir dir;
  const fs::path screen = dir.path() / "screen.txt", wav = dir.path() / "tune.wav";
  const fs::path run_dir = dir.path() / "run", why = dir.path() / "why";
  const ProcessResult r = run(dir, program().keys(1),
                              {"--snapshot=" + screen.string(), "--audio=" + wav.string()}, [&] {
                                const std::string reason = make_full_in_child(run_dir);
                                if (reason.empty()) return 0;
                                write_file(why, reason);
                                return 77;
                              });
  if (r.exit_code == 77) GTEST_SKIP() << "no small file system here: " << read_file(why);
  expect_report(r, screen, 101);
  EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
  bool audible = false;
  EXPECT_TRUE(wav_complete(wav, &audible));
  EXPECT_TRUE(audible);  // the tune played up to the fault
}

// A recording that reaches the file-size limit ends the run with exit code
// 70 and the reason; the limit's signal does not kill the process, and what
// was recorded is kept beside the name as a whole WAV of the samples it
// holds (a half sample cut off), the earlier recording left as it was.
TEST_P(System, RecordingPastTheFileSizeLimitEndsTheRunWithAWholeWav) {
  ScratchDir dir;
  const fs::path wav = dir.path() / "tune.wav", partial = dir.path() / "tune.wav.partial";
  write_file(wav, "the earlier recording");
  constexpr rlim_t limit = 100001;
  const ProcessResult r = run(dir, program().keys(1), {"--audio=" + wav.string()}, [] {
    const struct rlimit l { limit, limit };
    return setrlimit(RLIMIT_FSIZE, &l) == 0 ? 0 : 77;
  });
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exit_code, 70) << r.err;
  EXPECT_NE(r.err.find("recording " + wav.string() + ": cannot write: File too large"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(wav_complete(partial));
  EXPECT_EQ(fs::file_size(partial), limit - 1);
  EXPECT_EQ(read_file(wav), "the earlier recording");
}

// A recording that names an input of the run, through a link or a name in
// another case, is refused before anything runs and the input is untouched.
TEST_P(System, ARecordingThatIsAnInputOfTheRunIsRefused) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& run_dir)> make;  // makes run_dir/rec.wav
  };
  const std::string tune = program().tune;
  const Case cases[] = {
      {"a link to the tune",
       [&](const fs::path& d) {
         fs::copy_file(fs::path(BBS_TUNE_DIR) / tune, d / tune);
         fs::create_symlink(tune, d / "rec.wav");
       }},
      {"a link to the tune under another case",
       [&](const fs::path& d) {
         std::string upper = tune;
         for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         fs::copy_file(fs::path(BBS_TUNE_DIR) / tune, d / upper);
         fs::create_symlink(upper, d / "rec.wav");
       }},
      {"a hard link of the key script",
       [&](const fs::path& d) { fs::create_hard_link(d.parent_path() / "keys", d / "rec.wav"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    fs::create_directories(dir.path() / "run");
    write_file(dir.path() / "keys", program().keys(1));
    c.make(dir.path() / "run");
    const std::string before = read_file(dir.path() / "run" / "rec.wav");
    ASSERT_FALSE(before.empty());
    const ProcessResult r = run(dir, program().keys(1), {"--audio=rec.wav"});
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_NE(r.err.find("an input of this run"), std::string::npos) << r.err;
    EXPECT_EQ(read_file(dir.path() / "run" / "rec.wav"), before);
  }
}

// A recording goes to a new file at its name: a symbolic or hard link there
// is replaced, and the file it led to is left as it was.
TEST_P(System, ARecordingReplacesALinkAtItsName) {
  for (const bool hard : {false, true}) {
    SCOPED_TRACE(hard ? "hard link" : "symbolic link");
    ScratchDir dir;
    fs::create_directories(dir.path() / "run");
    write_file(dir.path() / "run" / "other.txt", "another file");
    if (hard) {
      fs::create_hard_link(dir.path() / "run" / "other.txt", dir.path() / "run" / "rec.wav");
    } else {
      fs::create_symlink("other.txt", dir.path() / "run" / "rec.wav");
    }
    const ProcessResult r = run(dir, program().keys(1), {"--audio=rec.wav"});
    EXPECT_EQ(r.exit_code, program().exit_code) << r.err;
    EXPECT_EQ(read_file(dir.path() / "run" / "other.txt"), "another file");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.path() / "run" / "rec.wav")));
    EXPECT_TRUE(wav_complete(dir.path() / "run" / "rec.wav"));
  }
}

// A FIFO nobody reads is refused at once; one whose reader stops reading is
// waited for until a single SIGTERM, which ends the run as Ctrl+Break.
TEST_P(System, ARecordingIntoAFifoNeverHoldsTheRun) {
  ScratchDir dir;
  fs::create_directories(dir.path() / "run");
  const fs::path fifo = dir.path() / "run" / "pipe.wav";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const ProcessResult refused = run(dir, program().keys(1), {"--audio=pipe.wav"});
  EXPECT_EQ(refused.exit_code, 2) << refused.err;
  EXPECT_NE(refused.err.find("a FIFO that nothing reads"), std::string::npos) << refused.err;

  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  auto done = std::make_shared<std::atomic<bool>>(false);
  bool filled = false;
  const ProcessResult r = run(dir, program().keys(1), {"--audio=pipe.wav"}, nullptr, [&](int pid) {
    // Until the pipe is full and the program waits on it: the queue stops growing.
    int queued = 0, last = -1, same = 0;
    for (int i = 0; i < 200 && !filled; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      ioctl(reader, FIONREAD, &queued);
      same = queued == last ? same + 1 : 0;
      last = queued;
      filled = queued > 32768 && same >= 4;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(pid, SIGTERM);
    // The harness's guard: a run still held after 30 s is killed.
    std::thread([pid, done] {
      std::this_thread::sleep_for(std::chrono::seconds(30));
      if (!*done) kill(pid, SIGKILL);
    }).detach();
  });
  *done = true;
  close(reader);
  EXPECT_TRUE(filled);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exit_code, 255) << r.err;
}

TEST_P(System, ReadOnlyDirectoryGivesError150) {
  ScratchDir dir;
  const fs::path screen = dir.path() / "screen.txt", why = dir.path() / "why";
  const fs::path run_dir = dir.path() / "run";
  const ProcessResult r = run(dir, program().keys(1), {"--snapshot=" + screen.string()}, [&] {
    const std::string reason = make_read_only_in_child(run_dir);
    if (reason.empty()) return 0;
    write_file(why, reason);
    return 77;
  });
  if (r.exit_code == 77) GTEST_SKIP() << "no read-only mount here: " << read_file(why);
  expect_report(r, screen, 150);
  EXPECT_TRUE(fs::is_empty(run_dir));
}

// A second application of the same abbreviation that ends before its file
// is complete (here the key script ends on the reference page) leaves the
// earlier file whole and keeps its own fragment beside it.
TEST(SystemMember, AnInterruptedApplicationKeepsTheEarlierFileAndItsFragment) {
  const std::vector<Program> all = programs();
  const auto member =
      std::find_if(all.begin(), all.end(), [](const Program& p) { return p.name == "memberapp"; });
  if (member == all.end()) GTEST_SKIP() << "no memberapp in this build";
  ScratchDir dir;
  const fs::path run_dir = dir.path() / "run";
  fs::create_directories(run_dir);
  auto run = [&](const std::string& keys) {
    write_file(dir.path() / "keys", keys);
    ProcessSpec spec;
    spec.argv = {member->binary, "--video=none", "--audio=none", "--clock=virtual",
                 "--keys=" + (dir.path() / "keys").string()};
    spec.dir = run_dir;
    return run_process(spec);
  };
  const std::string name = member->file_name(0), complete = member->expected_file(0);
  ASSERT_EQ(run(member->keys(1)).exit_code, member->exit_code);
  ASSERT_TRUE(read_file(run_dir / name) == complete);

  // The start, the menu, the 17 form answers, the 4 of the role, 3 references.
  const std::string keys = member->keys(1);
  std::size_t cut_at = 0;
  for (int line = 0; line < 2 + 17 + 4 + 3; ++line) cut_at = keys.find('\n', cut_at) + 1;
  const ProcessResult r = run(keys.substr(0, cut_at));
  EXPECT_EQ(r.exit_code, 255) << r.err;
  EXPECT_TRUE(read_file(run_dir / name) == complete);
  const std::string fragment = read_file(run_dir / (name + ".partial"));
  EXPECT_GT(fragment.size(), 0u);
  EXPECT_LT(fragment.size(), complete.size());
  EXPECT_TRUE(complete.compare(0, fragment.size(), fragment) == 0);
  EXPECT_NE(r.err.find("memberapp: " + name + " was not finished: what was written is kept as " +
                       name + ".partial\n"),
            std::string::npos)
      << r.err;
  int entries = 0;
  for (const auto& e : fs::directory_iterator(run_dir)) entries += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(entries, 2);  // no temporary file left behind
}

// A signal in the middle of a real-time run ends it as Ctrl+Break: exit code
// 255, the tune stopped and its recording closed.  SIGPIPE and SIGXFSZ are
// ignored (the write they stand for fails where it is made): the run goes on
// until a SIGTERM.  A second ending signal ends the process at once, by that
// signal (a real-time one, so that both reach the program).
TEST_P(System, SignalsEndARealTimeRunWithTheRecordingClosed) {
  struct Case {
    int sig;
    bool ends;
    bool twice = false;
  };
  const Case cases[] = {{SIGINT, true},
                        {SIGTERM, true},
                        {SIGHUP, true},
                        {SIGUSR1, true},
                        {SIGUSR2, true},
                        {SIGALRM, true},
                        {SIGVTALRM, true},
                        {SIGPROF, true},
                        {SIGRTMIN, true},
                        {SIGRTMAX, true},
                        {SIGPIPE, false},
                        {SIGXFSZ, false},
                        {SIGRTMIN + 1, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.sig)) + (c.twice ? " twice" : ""));
    ScratchDir dir;
    write_file(dir.path() / "keys", program().keys(1));
    const fs::path wav = dir.path() / "tune.wav";
    ProcessSpec spec;
    spec.argv = {program().binary, "--video=none", "--clock=real", "--audio=" + wav.string(),
                 "--keys=" + (dir.path() / "keys").string()};
    spec.dir = dir.path();
    bool alive_after = false;
    spec.started = [&](int pid) {
      std::this_thread::sleep_for(std::chrono::milliseconds(700));  // the tune is playing
      kill(pid, c.sig);
      if (c.twice) kill(pid, c.sig);
      if (c.ends) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      alive_after =
          kill(pid, 0) == 0 &&
          read_file("/proc/" + std::to_string(pid) + "/stat").find(") Z") == std::string::npos;
      kill(pid, SIGTERM);
    };
    const ProcessResult r = run_process(spec);
    if (c.twice) {
      EXPECT_EQ(r.signal, c.sig) << r.exit_code << " " << r.err;
      continue;
    }
    EXPECT_EQ(r.exit_code, 255) << r.err;
    if (!c.ends) {
      EXPECT_TRUE(alive_after);
    }
    bool audible = false;
    EXPECT_TRUE(wav_complete(wav, &audible));
    EXPECT_TRUE(audible);
  }
}

// --- faults at a moment of the run, in process -----------------------------

TEST_P(System, FaultsJustBeforeTheFileIsMadeGiveTheReportAndStopTheTune) {
  // The program time of the wait after which the first file is made.
  std::uint64_t made_at_us = 0;
  {
    testkit::Pc pc(program().keys(1));
    program().install_tune(pc);
    AppearsAt appears(pc.machine(), pc.dir());
    ASSERT_EQ(program().run(pc).exit_code, program().exit_code);
    ASSERT_TRUE(appears.seen());
    made_at_us = appears.at_us();
  }

  NoFreeHandles handles;
  struct Fault {
    const char* name;
    int number;
    std::function<bool(testkit::Pc&)> act;  // false when it cannot be done here
  } faults[] = {
      {"the directory deleted", 3, [](testkit::Pc& pc) { return fs::remove_all(pc.dir()) > 0; }},
      {"no free file handles", 4, [&](testkit::Pc&) { return handles.take(); }},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.name);
    testkit::Pc pc(program().keys(1));
    program().install_tune(pc);
    bool acted = false;
    FaultAt fault(pc.machine(), made_at_us, [&] { acted = f.act(pc); });
    const InProcessRun r = program().run(pc);
    handles.release();
    ASSERT_TRUE(fault.done());
    ASSERT_TRUE(acted);
    EXPECT_EQ(r.exit_code, f.number);
    EXPECT_NE(pc.screen_text().find("Runtime error " + std::to_string(f.number) + "."),
              std::string::npos)
        << pc.screen_text();
    EXPECT_NE(pc.machine().exit_reason.find("runtime error " + std::to_string(f.number)),
              std::string::npos)
        << pc.machine().exit_reason;
    EXPECT_TRUE(r.music_played);
    EXPECT_FALSE(r.music_playing_after);
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, System, testing::ValuesIn(programs()), program_name);

}  // namespace
}  // namespace systest
