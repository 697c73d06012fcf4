// Input files are read whole within their limit; an endless file, a
// directory or a FIFO is refused at once, and where a stream is allowed it is
// read to its end within a deadline.
#include "pc/input_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "testkit.h"

namespace {

TEST(InputFile, ReadsWithinTheLimitAndRefusesTheRest) {
  testkit::TempDir tmp;
  const auto exact = tmp.path() / "exact", over = tmp.path() / "over", fifo = tmp.path() / "fifo";
  std::ofstream(exact, std::ios::binary) << std::string(100, 'x');
  std::ofstream(over, std::ios::binary) << std::string(101, 'x');
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::filesystem::path path;
    const char* error;         // nullptr: read
    const char* stream_error;  // the same where streams are read
  };
  const Case cases[] = {
      {exact, nullptr, nullptr},
      {over, "it is larger than 100 bytes", "it is larger than 100 bytes"},
      // Stops while reading, where streams are read.
      {"/dev/zero", "it is a device, not a file", "it is larger than 100 bytes"},
      {tmp.path(), "it is a directory", "it is a directory"},
      {tmp.path() / "missing", "No such file or directory", "No such file or directory"},
      {"/dev/null", "it is a device, not a file", nullptr},
      // Nothing writes to it: refused at once, or waited on until the deadline.
      {fifo, "it is a FIFO, not a file", "it did not end within 10 s"},
  };
  for (const Case& c : cases) {
    for (const bool streams : {false, true}) {
      SCOPED_TRACE(c.path.string() + (streams ? " as a stream" : ""));
      std::string bytes = "old", error;
      const auto start = std::chrono::steady_clock::now();
      const bool read = streams ? pc::read_input_or_stream(c.path, 100, bytes, &error)
                                : pc::read_input_file(c.path, 100, bytes, &error);
      const char* expected = streams ? c.stream_error : c.error;
      EXPECT_EQ(read, expected == nullptr);
      if (expected) {
        EXPECT_EQ(error, expected);
      } else {
        EXPECT_EQ(bytes, c.path == exact ? std::string(100, 'x') : std::string());
      }
      if (!streams) {
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
      }
    }
  }
  EXPECT_EQ(pc::size_words(16 * pc::mib), "16 MiB");
  EXPECT_EQ(pc::size_words(64 * pc::kib), "64 KiB");
}

// A FIFO whose writer comes after the reader opened it, and writes in two
// goes: read whole, as a pipe to a program's key script is.
TEST(InputFile, AStreamIsReadToItsEnd) {
  testkit::TempDir tmp;
  const auto fifo = tmp.path() / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::ofstream out(fifo, std::ios::binary);
    out << "\"ab\"" << std::flush;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    out << " <Enter>\n";
  });
  std::string bytes, error;
  EXPECT_TRUE(pc::read_input_or_stream(fifo, 100, bytes, &error)) << error;
  writer.join();
  EXPECT_EQ(bytes, "\"ab\" <Enter>\n");
}

}  // namespace
