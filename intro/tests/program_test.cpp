// The intro program as a user runs it: the built-in show, or --block=FILE.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "build.h"
#include "show_fixture.h"

namespace intro_test {
namespace {

std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int run_intro(const std::string& args) {
  return WEXITSTATUS(std::system((std::string(INTRO_PATH) + " --video=none " + args).c_str()));
}

TEST(Program, PlaysABlockFileAndEndsWithItsEndScreen) {
  testkit::TempDir tmp;
  Block b;
  make_test_content(b);
  set_text(b, "A{restart}");
  const char* line = "A block of our own";
  for (int i = 0; line[i]; ++i)
    b.set_byte(static_cast<std::uint16_t>(data_at::end_screen + 2 * i),
               static_cast<std::uint8_t>(line[i]));
  ASSERT_TRUE(write_block_file(tmp.path() / "own.blk", b, nullptr));
  std::ofstream(tmp.path() / "esc.keys") << "<wait:1000> <Esc>\n";
  std::string args = "--keys=" + (tmp.path() / "esc.keys").string() +
                     " --snapshot=" + (tmp.path() / "end.txt").string() +
                     " --snapshot=" + (tmp.path() / "mid.bin").string() +
                     "@500 --block=" + (tmp.path() / "own.blk").string();
  EXPECT_EQ(run_intro(args), 0);
  EXPECT_EQ(slurp(tmp.path() / "end.txt").substr(0, 18), line);
  std::string plane = slurp(tmp.path() / "mid.bin");
  ASSERT_EQ(plane.size(), 64000u) << "mode 13h at 500 ms";
  EXPECT_EQ(static_cast<std::uint8_t>(plane[1000]), b.pixel(1000 % 320, 1000 / 320));
}

TEST(Program, BuiltInShowAndAMissingBlockFile) {
  testkit::TempDir tmp;
  std::ofstream(tmp.path() / "esc.keys") << "<wait:2000> <Esc>\n";
  EXPECT_EQ(run_intro("--keys=" + (tmp.path() / "esc.keys").string() +
                      " --snapshot=" + (tmp.path() / "mid.bin").string() + "@1000"),
            0);
  std::string plane = slurp(tmp.path() / "mid.bin");
  ASSERT_EQ(plane.size(), 64000u);
  Block def = default_block();
  EXPECT_EQ(static_cast<std::uint8_t>(plane[320 * 100 + 160]), def.pixel(160, 100));
  EXPECT_EQ(run_intro("--block=" + (tmp.path() / "none.blk").string() + " 2>/dev/null"), 2);
}

}  // namespace
}  // namespace intro_test
