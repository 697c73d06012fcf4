// The tools' outputs, whatever stands at their names or wherever the disk
// stops them: written under a temporary name and renamed when whole, so a
// failure leaves the earlier file and no fragment, and a link at the name is
// replaced, never written through.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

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

struct ToolRun {
  int exit_code;  // -1: ended by a signal
  std::string err;
};

// `command` through the shell, with `limit` (sh's 512-byte blocks, 0: none)
// as the file-size limit.
ToolRun run(const fs::path& dir, const std::string& command, int limit_blocks = 0) {
  const std::string err = (dir / "err.txt").string();
  const std::string limit = limit_blocks ? "ulimit -f " + std::to_string(limit_blocks) + "; " : "";
  const int status =
      std::system(("cd " + dir.string() + " && " + limit + command + " 2>" + err).c_str());
  const bool exited = WIFEXITED(status) && WEXITSTATUS(status) < 128;
  return {exited ? WEXITSTATUS(status) : -1, read(err)};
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
  std::string command;  // writes out.EXT in the directory
  const char* out;
};

std::vector<Tool> tools() {
  const std::string screen = std::string(BBS_TEST_DATA) + "/every_cell.screen";
  return {
      {"screentool export .bin", std::string(SCREENTOOL) + " export " + screen + " out.bin",
       "out.bin"},
      {"screentool png", std::string(SCREENTOOL) + " png " + screen + " out.png", "out.png"},
      {"screentool import", std::string(SCREENTOOL) + " import in.bin out.screen --fresh",
       "out.screen"},
      {"introkit build", std::string(INTROKIT_PATH) + " build -o out.blk", "out.blk"},
      {"modc", std::string(MODC_PATH) + " in.tune out.dat", "out.dat"},
  };
}

// Inputs every tool of the table may read.
void make_inputs(const fs::path& dir) {
  write(dir / "in.bin", std::string(4000, '\x1e'));
  write(dir / "in.tune", tune);
}

TEST(ToolOutputs, AFailedWriteKeepsTheEarlierFileAndLeavesNoFragment) {
  for (const Tool& t : tools()) {
    SCOPED_TRACE(t.name);
    testkit::TempDir tmp;
    make_inputs(tmp.path());
    write(tmp.path() / t.out, "the earlier file");
    const std::set<std::string> before = names_in(tmp.path());
    // 512 bytes: less than any of the outputs.
    const ToolRun r = run(tmp.path(), t.command, 1);
    EXPECT_EQ(r.exit_code, 70) << r.err;  // a write error, as every tool reports it
    EXPECT_NE(r.err.find(std::string("cannot write")), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
    EXPECT_EQ(read(tmp.path() / t.out), "the earlier file");
    std::set<std::string> after = names_in(tmp.path());
    after.erase("err.txt");
    EXPECT_EQ(after, before);
  }
}

TEST(ToolOutputs, ALinkAtTheNameIsReplacedNotWrittenThrough) {
  for (const bool hard : {false, true}) {
    for (const Tool& t : tools()) {
      SCOPED_TRACE(std::string(t.name) + (hard ? ", hard link" : ", symbolic link"));
      testkit::TempDir tmp;
      make_inputs(tmp.path());
      write(tmp.path() / "other", "another file");
      if (hard) {
        fs::create_hard_link(tmp.path() / "other", tmp.path() / t.out);
      } else {
        fs::create_symlink("other", tmp.path() / t.out);
      }
      const ToolRun r = run(tmp.path(), t.command);
      ASSERT_EQ(r.exit_code, 0) << r.err;
      EXPECT_EQ(read(tmp.path() / "other"), "another file");
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(tmp.path() / t.out)));
      EXPECT_EQ(fs::hard_link_count(tmp.path() / t.out), 1u);
      EXPECT_GT(fs::file_size(tmp.path() / t.out), 512u);
    }
  }
}

}  // namespace
