// The tools' outputs, whatever stands at their names or wherever the disk
// stops them: written under a temporary name and renamed when whole, so a
// failure leaves the earlier file and no fragment, and a link at the name is
// replaced, never written through.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "file_size_limit.h"
#include "program_run.h"
#include "symlink.h"
#include "testkit.h"

namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

const std::string tune = R"(title "probe"
sample lead "lead" wave=saw sustain=0.5 decay=0.1
track a lead:
  C-1 C#2 .~037 ^ B-3 .*59
pattern one
  1: a
order one
)";

struct Tool {
  const char* name;
  const char* program;
  std::vector<std::string> args;  // write out.EXT in the current folder
  const char* out;

  // The tool run in `dir`, with a limit on the size of the files it writes
  // (0: none).
  testkit::ProgramRun run(const fs::path& dir, std::uint64_t limit_bytes = 0) const {
    testkit::RunOptions options;
    options.dir = dir;
    options.file_size_limit_bytes = limit_bytes;
    return testkit::run_program(program, args, options);
  }
};

std::vector<Tool> tools() {
  // By its full path (with its drive on Windows): the tools run in another folder.
  const std::string screen = fs::absolute(BBS_TEST_DATA "/every_cell.screen").string();
  return {
      {"screentool export .bin", SCREENTOOL, {"export", screen, "out.bin"}, "out.bin"},
      {"screentool png", SCREENTOOL, {"png", screen, "out.png"}, "out.png"},
      {"screentool import",
       SCREENTOOL,
       {"import", "in.bin", "out.screen", "--fresh"},
       "out.screen"},
      {"introkit build", INTROKIT_PATH, {"build", "-o", "out.blk"}, "out.blk"},
      {"modc", MODC_PATH, {"in.tune", "out.dat"}, "out.dat"},
  };
}

// Inputs every tool of the table may read.
void make_inputs(const fs::path& dir) {
  write(dir / "in.bin", std::string(4000, '\x1e'));
  write(dir / "in.tune", tune);
}

TEST(ToolOutputs, AFailedWriteKeepsTheEarlierFileAndLeavesNoFragment) {
  if (!testkit::FileSizeLimit::supported) {
    GTEST_SKIP()
        << "this system has no limit on a process's file sizes to stand in for a full disk";
  }
  for (const Tool& t : tools()) {
    SCOPED_TRACE(t.name);
    testkit::TempDir tmp;
    make_inputs(tmp.path());
    write(tmp.path() / t.out, "the earlier file");
    const std::set<std::string> before = names_in(tmp.path());
    // 512 bytes: less than any of the outputs.
    const testkit::ProgramRun r = t.run(tmp.path(), 512);
    EXPECT_EQ(r.exit_code, 70) << r.err;  // a write error, as every tool reports it
    EXPECT_NE(r.err.find(std::string("cannot write")), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
    EXPECT_EQ(read(tmp.path() / t.out), "the earlier file");
    EXPECT_EQ(names_in(tmp.path()), before);
  }
}

// Every tool over a link at its output's name: a hard link to another file,
// or a symbolic link.
void link_at_the_name_is_replaced(bool hard) {
  for (const Tool& t : tools()) {
    SCOPED_TRACE(t.name);
    testkit::TempDir tmp;
    make_inputs(tmp.path());
    write(tmp.path() / "other", "another file");
    if (hard) {
      fs::create_hard_link(tmp.path() / "other", tmp.path() / t.out);
    } else if (const std::string why = testkit::make_symlink("other", tmp.path() / t.out);
               !why.empty()) {
      // Windows makes them for administrators and in developer mode alone.
      GTEST_SKIP() << "this system makes no symbolic link here: " << why;
    }
    const testkit::ProgramRun r = t.run(tmp.path());
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(read(tmp.path() / "other"), "another file");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(tmp.path() / t.out)));
    EXPECT_EQ(fs::hard_link_count(tmp.path() / t.out), 1u);
    EXPECT_GT(fs::file_size(tmp.path() / t.out), 512u);
  }
}

TEST(ToolOutputs, AHardLinkAtTheNameIsReplacedNotWrittenThrough) {
  link_at_the_name_is_replaced(true);
}

TEST(ToolOutputs, ASymbolicLinkAtTheNameIsReplacedNotWrittenThrough) {
  link_at_the_name_is_replaced(false);
}

}  // namespace
