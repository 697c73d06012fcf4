// The counter file: each taker gets the next number, round again after the
// largest, from a file that is missing, empty or not a number too; a link
// at the path is refused, not followed.
#include "platform/counter_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

namespace fs = std::filesystem;

struct TempDir {
  fs::path path;
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "bbs-counter-XXXXXX").string();
    if (mkdtemp(pattern.data())) path = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

std::string contents(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(CounterFile, EachTakerGetsTheNextNumber) {
  struct Case {
    std::optional<std::string> before;  // none: no file
    int max, next;
  };
  const Case cases[] = {
      {std::nullopt, 9999, 1}, {"", 9999, 1},  {"7\n", 9999, 8},  {"9999\n", 9999, 1},
      {"x\n", 9999, 1},        {"12\n", 5, 1}, {"-3\n", 9999, 1},
  };
  for (const Case& c : cases) {
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const fs::path file = dir.path / "door.node";
    if (c.before) std::ofstream(file) << *c.before;
    std::string why;
    EXPECT_EQ(platform::next_count(file, c.max, &why), c.next) << c.before.value_or("none");
    EXPECT_EQ(contents(file), std::to_string(c.next) + "\n");
    EXPECT_EQ(platform::next_count(file, c.max, &why), c.next % c.max + 1);
  }
}

TEST(CounterFile, ALinkIsNotFollowed) {
  TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  std::ofstream(dir.path / "elsewhere") << "41\n";
  fs::create_symlink(dir.path / "elsewhere", dir.path / "door.node");
  std::string why;
  EXPECT_EQ(platform::next_count(dir.path / "door.node", 9999, &why), 0);
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(contents(dir.path / "elsewhere"), "41\n");
}

}  // namespace
