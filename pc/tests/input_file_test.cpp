// Input files are read whole within their limit; an endless file or a
// directory is refused at once.
#include "pc/input_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testkit.h"

namespace {

TEST(InputFile, ReadsWithinTheLimitAndRefusesTheRest) {
  testkit::TempDir tmp;
  // One file of exactly the limit and one a single byte longer fix the limit as inclusive: 100
  // bytes are read, 101 refused.
  const auto exact = tmp.path() / "exact", over = tmp.path() / "over";
  std::ofstream(exact, std::ios::binary) << std::string(100, 'x');
  std::ofstream(over, std::ios::binary) << std::string(101, 'x');
  struct Case {
    std::filesystem::path path;
    const char* error;  // nullptr: read
  };
  const Case cases[] = {
      {exact, nullptr},
      {over, "it is larger than 100 bytes"},
      {"/dev/zero", "it is larger than 100 bytes"},  // stops while reading
      {tmp.path(), "it is a directory"},
      {tmp.path() / "missing", "No such file or directory"},
      {"/dev/null", nullptr},
  };
  for (const Case& c : cases) {
    // The old content shows that a successful read replaces the buffer: after the empty /dev/null
    // it must be empty, not "old".
    std::string bytes = "old", error;
    const bool read = pc::read_input_file(c.path, 100, bytes, &error);
    EXPECT_EQ(read, c.error == nullptr) << c.path;
    if (c.error) {
      EXPECT_EQ(error, c.error) << c.path;
    } else {
      // Only two cases succeed, the 100-byte file and /dev/null, so any path other than the first
      // must have read nothing.
      EXPECT_EQ(bytes, c.path == exact ? std::string(100, 'x') : std::string()) << c.path;
    }
  }
  // The largest fitting unit is named: 16 MiB is not given in KiB, and 64 KiB stays below one MiB.
  EXPECT_EQ(pc::size_words(16 * pc::mib), "16 MiB");
  EXPECT_EQ(pc::size_words(64 * pc::kib), "64 KiB");
}

}  // namespace
