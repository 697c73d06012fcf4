// screentool as an artist runs it: export, edit elsewhere, import back; and
// the faults it reports with exit code 2.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "program_run.h"
#include "testkit.h"

namespace {

namespace fs = std::filesystem;

testkit::ProgramRun run(const std::vector<std::string>& args) {
  testkit::RunOptions options;
  options.env = {{"SOURCE_DATE_EPOCH", "804816000"}};
  return testkit::run_program(SCREENTOOL, args, options);
}

std::string read(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class ScreenTool : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return (tmp_.path() / name).string(); }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(path(name), std::ios::binary) << text;
  }

  testkit::TempDir tmp_;
};

const std::string fixture = std::string(BBS_TEST_DATA) + "/every_cell.screen";

TEST_F(ScreenTool, ImportOfAnExportIsTheSameSource) {
  // Importing over the source keeps its name and keys: once a screen has been
  // through screentool, every export and import of it through .bin and .xb
  // gives the source back to the byte.
  ASSERT_EQ(run({"export", fixture, path("a.bin")}).exit_code, 0);
  ASSERT_EQ(run({"import", path("a.bin"), path("s.screen"), "--name", "every_cell"}).exit_code, 0);
  ASSERT_EQ(run({"import", path("a.bin"), path("s.screen")}).exit_code, 0);
  const std::string canonical = read(path("s.screen"));
  for (const char* ext : {".bin", ".xb", ".bin"}) {
    ASSERT_EQ(run({"export", path("s.screen"), path(std::string("b") + ext)}).exit_code, 0);
    ASSERT_EQ(run({"import", path(std::string("b") + ext), path("s.screen")}).exit_code, 0);
    EXPECT_TRUE(read(path("s.screen")) == canonical) << ext;
  }
  // The bytes of the exported cells are those of the fixture's.
  ASSERT_EQ(run({"export", fixture, path("c.bin")}).exit_code, 0);
  EXPECT_EQ(read(path("c.bin")).substr(0, 4000), read(path("a.bin")).substr(0, 4000));
}

// One source through each format in `dir`: exported, imported into a fresh
// source, exported again, imported over the source; what went wrong, in
// words (empty when nothing did).
std::vector<std::string> round_trip(const fs::path& source, const fs::path& dir) {
  std::vector<std::string> problems;
  try {
    fs::create_directory(dir);
    const std::string original = read(source.string());
    const std::string copy = (dir / source.filename()).string();
    for (const std::string ext : {".xb", ".bin", ".ans"}) {
      const auto problem = [&](const std::string& step, const std::string& what) {
        problems.push_back(ext + ": " + step + ": " + what);
      };
      std::ofstream(copy, std::ios::binary) << original;
      const std::string art = (dir / ("art" + ext)).string();
      const testkit::ProgramRun out = run({"export", copy, art});
      if (out.exit_code != 0 && ext == ".ans" &&
          out.err.find("is a control code in .ANS files") != std::string::npos) {
        continue;
      }
      if (out.exit_code != 0) {
        problem("export", out.err);
        continue;
      }
      const testkit::ProgramRun in = run({"import", art, copy, "--fresh"});
      if (in.exit_code != 0 || !in.err.empty()) problem("import --fresh", in.err);
      const std::string again = (dir / ("again" + ext)).string();
      const testkit::ProgramRun out_again = run({"export", copy, again});
      if (out_again.exit_code != 0) problem("export again", out_again.err);
      if (read(again) != read(art)) {
        problem("export, import, export", "not the same bytes");
      }
      std::ofstream(copy, std::ios::binary) << original;
      const testkit::ProgramRun over = run({"import", art, copy});
      if (over.exit_code != 0) problem("import over the source", over.err);
      if (read(copy) != original) {
        problem("import over the source", "changed it:\n" + read(copy));
      }
    }
  } catch (const std::exception& e) {
    problems.push_back(e.what());
  }
  return problems;
}

// Every shipped screen source comes back to the byte from each format that
// holds its characters, and exports again to the same bytes; one that .ANS
// cannot hold is refused on export.  The sources go through a few at a time
// (each step is a process, and one takes tens of milliseconds to start under
// Wine).
TEST_F(ScreenTool, ShippedSourcesSurviveAnUnchangedRoundTrip) {
  std::vector<fs::path> sources;
  for (const auto& e : fs::recursive_directory_iterator(BBS_CONTENT_DIR "/screens"))
    if (e.path().extension() == ".screen") sources.push_back(e.path());
  sources.push_back(BBS_CONTENT_DIR "/intro/end_screen.screen");
  ASSERT_GE(sources.size(), 18u);
  std::vector<std::vector<std::string>> problems(sources.size());
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> workers;
  for (unsigned w = 0; w < std::clamp(std::thread::hardware_concurrency(), 1u, 4u); ++w) {
    workers.emplace_back([&] {
      for (std::size_t i = next++; i < sources.size(); i = next++)
        problems[i] = round_trip(sources[i], path(std::to_string(i)));
    });
  }
  for (std::thread& t : workers) t.join();
  for (std::size_t i = 0; i < sources.size(); ++i)
    EXPECT_EQ(problems[i], std::vector<std::string>{}) << sources[i].string();
}

TEST_F(ScreenTool, Utf8AnsImportsWithANote) {
  write("u.ans", "\x1B[1;33mcaf\xC3\xA9 \xE2\x96\x88\r\n");
  const testkit::ProgramRun r = run({"import", path("u.ans"), path("u.screen"), "--fresh"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "screentool: note: " + path("u.ans") +
                       ": read as UTF-8 (the art is UTF-8 with characters beyond ASCII) and taken "
                       "to the CP437 characters it shows\n");
  EXPECT_NE(read(path("u.screen")).find("\nchars\ncaf\xC3\xA9 \xE2\x96\x88\n"), std::string::npos)
      << read(path("u.screen"));
}

TEST_F(ScreenTool, AnsRoundTripKeepsThePlacedSettingAPlace) {
  write("settings.conf", "phone = \"(555) 013-3370\"\n");
  std::string src = "screen handoff_screen\nfill F\nchars\nCall:\n";
  src += std::string(24, '\n') + "attrs\n" + std::string(25, '\n') +
         "keys\nw = 7F\nend\nplace 7 1 w phone\n";
  write("h.screen", src);
  const std::string settings = path("settings.conf");
  ASSERT_EQ(run({"export", path("h.screen"), path("h.ans"), "--settings", settings}).exit_code, 0);
  ASSERT_EQ(run({"import", path("h.ans"), path("h.screen"), "--settings", settings}).exit_code, 0);
  const std::string back = read(path("h.screen"));
  EXPECT_NE(back.find("\nplace 7 1 w phone\n"), std::string::npos) << back;
  EXPECT_EQ(back.find("(555)"), std::string::npos) << "the number stays out of the art";
  EXPECT_NE(back.find("\nCall:\n"), std::string::npos) << back;
}

TEST_F(ScreenTool, PngOfEveryKindOfInput) {
  ASSERT_EQ(run({"export", fixture, path("a.xb")}).exit_code, 0);
  for (const std::string& in : {fixture, path("a.xb")}) {
    ASSERT_EQ(run({"png", in, path("a.png")}).exit_code, 0) << in;
    EXPECT_EQ(read(path("a.png")).substr(1, 3), "PNG");
    fs::remove(path("a.png"));
  }
}

TEST_F(ScreenTool, FaultsExitWithCodeTwoAndNameThePlace) {
  write("bad.screen", "screen bad\nchars\nok\n\xE2\x98\x83\n");
  const testkit::ProgramRun short_grid = run({"export", path("bad.screen"), path("x.bin")});
  EXPECT_EQ(short_grid.exit_code, 2);
  EXPECT_NE(short_grid.err.find(path("bad.screen") + ":2: chars needs 25 lines"), std::string::npos)
      << short_grid.err;

  write("short.bin", std::string(100, 'x'));
  const testkit::ProgramRun truncated = run({"import", path("short.bin"), path("y.screen")});
  EXPECT_EQ(truncated.exit_code, 2);
  EXPECT_NE(truncated.err.find(path("short.bin") + ": truncated"), std::string::npos)
      << truncated.err;
  EXPECT_FALSE(fs::exists(path("y.screen")));

  // ○ (0x09) and the other controls have no .ANS form: the message points at
  // the first one's cell in the source and names every cell.
  const testkit::ProgramRun control = run({"export", fixture, path("z.ans")});
  EXPECT_EQ(control.exit_code, 2);
  EXPECT_NE(control.err.find(fixture + ":9:10: character 0x09"), std::string::npos) << control.err;
  EXPECT_NE(control.err.find("cells hold such characters: column 10 row 1, column 11 row 1,"),
            std::string::npos)
      << control.err;
  EXPECT_EQ(run({"frobnicate", "a", "b"}).exit_code, 2);
}

// 25 rows of a longer piece: without --rows the file is refused with a
// message naming the option.
TEST_F(ScreenTool, RowsOfALongPiece) {
  std::string ans;
  for (int r = 1; r <= 40; ++r) ans += "row " + std::to_string(r) + "\r\n";
  write("long.ans", ans);
  const testkit::ProgramRun refused = run({"import", path("long.ans"), path("l.screen")});
  EXPECT_EQ(refused.exit_code, 2);
  EXPECT_EQ(refused.err, "screentool: " + path("long.ans") +
                             ":26:1: the art runs on to row 26 (it has 40 rows); a screen has 25: "
                             "choose 25 of them with screentool's --rows=FIRST-LAST\n");
  const testkit::ProgramRun taken =
      run({"import", path("long.ans"), path("l.screen"), "--rows=11-35"});
  ASSERT_EQ(taken.exit_code, 0) << taken.err;
  EXPECT_NE(read(path("l.screen")).find("\nchars\nrow 11\n"), std::string::npos);
  EXPECT_EQ(run({"png", path("long.ans"), path("l.png"), "--rows=16-40"}).exit_code, 0);
  for (const char* bad : {"--rows=11", "--rows=11-36", "--rows=20-44"}) {
    const testkit::ProgramRun r = run({"import", path("long.ans"), path("m.screen"), bad});
    EXPECT_EQ(r.exit_code, 2) << bad;
    EXPECT_NE(r.err.find("--rows"), std::string::npos) << r.err;
  }
}

// SAUCE comments and flags come into the source and go out again; the
// other readers import too.
TEST_F(ScreenTool, SauceCommentsAndOtherFormats) {
  std::string src =
      "screen s\ntitle Menu\ncomment   drawn in 1995\ncomment\ncomment ░ end\n"
      "spacing 8\naspect legacy\nchars\nHi\n";
  src += std::string(24, '\n') + "attrs\n" + std::string(25, '\n');
  write("s.screen", src);
  for (const char* ext : {".ans", ".bin", ".xb"}) {
    SCOPED_TRACE(ext);
    const std::string art = path(std::string("s") + ext);
    ASSERT_EQ(run({"export", path("s.screen"), art}).exit_code, 0);
    ASSERT_EQ(run({"import", art, path("t.screen"), "--fresh"}).exit_code, 0);
    const std::string back = read(path("t.screen"));
    EXPECT_NE(back.find("\ntitle Menu\ncomment   drawn in 1995\ncomment\ncomment ░ end\n"),
              std::string::npos)
        << back;
    EXPECT_EQ(back.find("\nspacing 8\naspect legacy\n") != std::string::npos,
              std::string(ext) != ".xb")
        << back;
  }
  write("p.pcb", "@X1EYellow on blue\r\n");
  const testkit::ProgramRun pcb = run({"import", path("p.pcb"), path("p.screen")});
  ASSERT_EQ(pcb.exit_code, 0) << pcb.err;
  EXPECT_NE(read(path("p.screen")).find("\nchars\nYellow on blue\n"), std::string::npos);
  EXPECT_EQ(run({"export", path("s.screen"), path("x.pcb")}).exit_code, 2);
}

// An endless device, a FIFO or a directory as an input: one line, exit code 2.
TEST_F(ScreenTool, InputsOfTheWrongKindAreRefusedAtOnce) {
  fs::create_directory(path("d.screen"));
  fs::create_directory(path("d.bin"));
  std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"png", path("d.screen"), path("a.png")},
       path("d.screen") + ": cannot read the file: it is a directory"},
      {{"import", path("d.bin"), path("b.screen")},
       path("d.bin") + ": cannot read the file: it is a directory"},
  };
#ifdef _WIN32
  // The system's devices stand in every folder, whatever the extension; a
  // FIFO is a POSIX file.
  cases.push_back({{"import", path("NUL.bin"), path("a.screen")},
                   path("NUL.bin") + ": cannot read the file: it is a device, not a file"});
#else
  fs::create_symlink("/dev/zero", path("zero.bin"));
  ASSERT_EQ(mkfifo(path("fifo.ans").c_str(), 0600), 0);
  cases.push_back({{"import", path("zero.bin"), path("a.screen")},
                   path("zero.bin") + ": cannot read the file: it is a device, not a file"});
  cases.push_back({{"png", path("fifo.ans"), path("a.png")},
                   path("fifo.ans") + ": cannot read the file: it is a FIFO, not a file"});
#endif
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(args[1]);
    const testkit::ProgramRun r = run(args);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

// A name the source's own reader would refuse is refused before anything is
// written, with the rule; a name it takes gives a source that reads back.
TEST_F(ScreenTool, ImportNamesAreTheIdentifiersTheReaderTakes) {
  write("in.bin", std::string(4000, '\x07'));
  for (const char* name : {"9lives", "a b", "../../x y", "x\x1b[2Jy", "caf\xc3\xa9", "-"}) {
    SCOPED_TRACE(name);
    const testkit::ProgramRun r =
        run({"import", path("in.bin"), path("out.screen"), "--name", name});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("a screen's name is a C++ identifier"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(path("out.screen")));
  }
  ASSERT_EQ(run({"import", path("in.bin"), path("out.screen"), "--name", "good_1"}).exit_code, 0);
  EXPECT_NE(read(path("out.screen")).find("screen good_1\n"), std::string::npos);
  EXPECT_EQ(run({"png", path("out.screen"), path("out.png")}).exit_code, 0);
}

// A file name with control bytes is quoted with them escaped: the message
// does not drive the terminal that shows it.
TEST_F(ScreenTool, FileNamesInMessagesHaveTheirControlBytesEscaped) {
  const std::string name = path(
      "a\x1b[2J\x07"
      "b.bin");
  const testkit::ProgramRun r = run({"import", name, path("o.screen")});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find(path("a\\x1b[2J\\x07b.bin") + ": cannot open the file"), std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find_first_of("\x1b\x07"), std::string::npos) << r.err;
}

}  // namespace
