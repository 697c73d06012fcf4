// The interview programs as a whole, each in turn: hundreds of applications
// in one run, a run under valgrind, and the faults of a real system (a full
// disk, a read-only directory, the directory deleted under the program, no
// free file handles), each ending with the run-time report, its number as
// the exit code and the tune stopped.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "app_scripts.h"
#include "faults.h"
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
                    std::vector<std::string> extra = {}, std::function<int()> in_child = nullptr) {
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
// 255, the tune stopped and its recording closed.
TEST_P(System, SignalsEndARealTimeRunWithTheRecordingClosed) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    ScratchDir dir;
    write_file(dir.path() / "keys", program().keys(1));
    const fs::path wav = dir.path() / "tune.wav";
    ProcessSpec spec;
    spec.argv = {program().binary, "--video=none", "--clock=real", "--audio=" + wav.string(),
                 "--keys=" + (dir.path() / "keys").string()};
    spec.dir = dir.path();
    spec.started = [sig](int pid) {
      std::this_thread::sleep_for(std::chrono::milliseconds(700));  // the tune is playing
      kill(pid, sig);
    };
    const ProcessResult r = run_process(spec);
    EXPECT_EQ(r.exit_code, 255) << r.err;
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
