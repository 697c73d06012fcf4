// The intro program as a user runs it: the built-in show, or --block=FILE.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "app/snapshot.h"
#include "build.h"
#include "program_run.h"
#include "show_fixture.h"

namespace intro_test {
namespace {

// Drives the intro executable through testkit with key scripts and snapshot files, then checks its
// exit code, error text and snapshot bytes. Each test keeps its files in its own temporary
// directory. Raw binary reads matter here, since snapshots are compared byte by byte.
std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

testkit::ProgramRun run_intro(std::vector<std::string> args) {
  args.insert(args.begin(), "--video=none");
  return testkit::run_program(INTRO_PATH, args);
}

TEST(Program, PlaysABlockFileAndEndsWithItsEndScreen) {
  testkit::TempDir tmp;
  Block b;
  make_test_content(b);
  set_text(b, "A{restart}");
  const char* line = "A block of our own";
  // A screen cell is a character byte followed by an attribute byte, so the text goes to even
  // offsets and the attributes stay as they were.
  for (int i = 0; line[i]; ++i)
    b.set_byte(static_cast<std::uint16_t>(data_at::end_screen + 2 * i),
               static_cast<std::uint8_t>(line[i]));
  ASSERT_TRUE(write_block_file(tmp.path() / "own.blk", b, nullptr));
  // Esc comes after a wait of 1000, so the snapshot at 500 still catches the show in mode 13h. The
  // temporary stream closes at the end of the statement, which puts the script on disk before the
  // program starts.
  std::ofstream(tmp.path() / "esc.keys") << "<wait:1000> <Esc>\n";
  const testkit::ProgramRun r =
      run_intro({"--keys=" + (tmp.path() / "esc.keys").string(),
                 "--snapshot=" + (tmp.path() / "end.txt").string(),
                 "--snapshot=" + (tmp.path() / "mid.bin").string() + "@500",
                 "--block=" + (tmp.path() / "own.blk").string()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(slurp(tmp.path() / "end.txt").substr(0, 18), line);
  std::string plane = slurp(tmp.path() / "mid.bin");
  ASSERT_EQ(plane.size(), 64000u) << "mode 13h at 500 ms";
  // Offset 1000 is pixel (40, 3), as 3 x 320 + 40 = 1000.
  EXPECT_EQ(static_cast<std::uint8_t>(plane[1000]), b.pixel(1000 % 320, 1000 / 320));
}

TEST(Program, BuiltInShowAndAMissingBlockFile) {
  testkit::TempDir tmp;
  std::ofstream(tmp.path() / "esc.keys") << "<wait:2000> <Esc>\n";
  const testkit::ProgramRun r =
      run_intro({"--keys=" + (tmp.path() / "esc.keys").string(),
                 "--snapshot=" + (tmp.path() / "mid.bin").string() + "@1000"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::string plane = slurp(tmp.path() / "mid.bin");
  ASSERT_EQ(plane.size(), 64000u);
  // A copy is needed because pixel() is not const and default_block() returns a const reference.
  Block def = default_block();
  EXPECT_EQ(static_cast<std::uint8_t>(plane[320 * 100 + 160]), def.pixel(160, 100));
  // none.blk is never created, so this run must end with exit code 2.
  EXPECT_EQ(run_intro({"--block=" + (tmp.path() / "none.blk").string()}).exit_code, 2);
}

// A file of any size but a block's is refused with one line naming both sizes.
TEST(Program, FilesThatAreNoBlockAreRefusedWithTheirSize) {
  testkit::TempDir tmp;
  const pc::Frame frame{16, 8, std::vector<std::uint32_t>(16 * 8, 0x00FF8000)};
  ASSERT_TRUE(app::write_png(frame, tmp.path() / "picture.png"));
  for (const auto& [what, bytes] : files_that_are_no_block(slurp(tmp.path() / "picture.png"))) {
    SCOPED_TRACE(what);
    const auto file = tmp.path() / "bad.blk";
    // Each pass truncates and rewrites the same file, so no bytes of the previous case remain to
    // change its size.
    std::ofstream(file, std::ios::binary) << bytes;
    const testkit::ProgramRun r = run_intro({"--block=" + file.string()});
    EXPECT_EQ(r.exit_code, 2);
    // The whole error output is compared, so an extra line would fail as well as a wrong size.
    EXPECT_EQ(r.err, "intro: " + no_block_error(file.string(), bytes.size()));
  }
}

}  // namespace
}  // namespace intro_test
