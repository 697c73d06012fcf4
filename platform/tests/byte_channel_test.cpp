// The byte channel over a pipe: what is there is read, a deadline or a wake
// ends a wait, a full output takes what fits and a write gives up when told,
// the ends of either side are seen.
#include "platform/byte_channel.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "platform/signals.h"

namespace {

using namespace std::chrono_literals;

struct Pipe {
  int read_end = -1, write_end = -1;
  Pipe() {
    int ends[2];
    if (pipe(ends) == 0) read_end = ends[0], write_end = ends[1];
    fcntl(write_end, F_SETFL, O_NONBLOCK);
  }
  ~Pipe() {
    close_read();
    close_write();
  }
  void close_read() {
    if (read_end >= 0) close(read_end);
    read_end = -1;
  }
  void close_write() {
    if (write_end >= 0) close(write_end);
    write_end = -1;
  }
  platform::ByteChannel channel() const {
    return platform::ByteChannel(read_end, write_end, false);
  }
};

TEST(ByteChannel, ReadsWhatIsThereUntilTheEnd) {
  Pipe p;
  platform::ByteChannel c = p.channel();
  bool ended = false;
  const auto before = platform::Clock::now();
  EXPECT_EQ(c.wait_input(nullptr, platform::Clock::now() + 20ms, 64, ended), "");
  EXPECT_GE(platform::Clock::now() - before, 20ms);  // the deadline, not sooner
  EXPECT_FALSE(ended);
  ASSERT_EQ(write(p.write_end, "abcdef", 6), 6);
  EXPECT_EQ(c.wait_input(nullptr, std::nullopt, 4, ended), "abcd");  // at most max_bytes
  EXPECT_EQ(c.wait_input(nullptr, std::nullopt, 64, ended), "ef");
  EXPECT_FALSE(ended);
  p.close_write();
  EXPECT_EQ(c.wait_input(nullptr, std::nullopt, 64, ended), "");
  EXPECT_TRUE(ended);
}

TEST(ByteChannel, AWakeFromAnotherThreadEndsTheWait) {
  Pipe p;
  platform::ByteChannel c = p.channel();
  platform::Wake wake;
  ASSERT_TRUE(wake.open(nullptr));
  std::thread other([&] {
    std::this_thread::sleep_for(20ms);
    wake.signal();
  });
  const platform::ByteChannel::Ready ready = c.wait(true, false, &wake, std::nullopt);
  other.join();
  EXPECT_TRUE(ready.woken);
  EXPECT_FALSE(ready.readable);
}

TEST(ByteChannel, AFullOutputTakesWhatFitsAndAWriteGivesUpWhenTold) {
  Pipe p;
  platform::ByteChannel c = p.channel();
  const std::string block(4096, 'x');
  bool gone = false;
  EXPECT_EQ(c.write_some(block, 10, gone), 10u);  // within the budget
  std::size_t total = 10;
  while (std::size_t n = c.write_some(block, block.size(), gone)) total += n;
  EXPECT_FALSE(gone);
  EXPECT_FALSE(c.writable());
  EXPECT_FALSE(c.wait(false, true, nullptr, platform::Clock::now() + 10ms).writable);
  int asked = 0;
  std::size_t written = 0;
  const auto result = c.write_all(
      block, [&] { return ++asked == 3; }, &written);
  EXPECT_EQ(result.end, platform::ByteChannel::WriteEnd::given_up);
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(written, 0u);
  // Room again once read.
  std::string drained(total, '\0');
  std::size_t got = 0;
  while (got < total) {
    const ssize_t n = read(p.read_end, drained.data() + got, total - got);
    ASSERT_GT(n, 0);
    got += static_cast<std::size_t>(n);
  }
  EXPECT_TRUE(c.wait(false, true, nullptr, std::nullopt).writable);
  EXPECT_EQ(c.write_all("abc", nullptr).end, platform::ByteChannel::WriteEnd::done);
}

TEST(ByteChannel, AWriteToAPipeNobodyReadsIsGone) {
  platform::ignore_write_signals();
  Pipe p;
  platform::ByteChannel c = p.channel();
  p.close_read();
  const auto result = c.write_all("abc", nullptr);
  EXPECT_EQ(result.end, platform::ByteChannel::WriteEnd::gone);
  EXPECT_EQ(result.err, EPIPE);
  bool gone = false;
  int err = 0;
  EXPECT_EQ(c.write_some("abc", 3, gone, &err), 0u);
  EXPECT_TRUE(gone);
  EXPECT_EQ(err, EPIPE);
}

// write_now never waits, even on a pipe opened to block: it fills the pipe
// in pieces while it polls writable, then takes nothing, and what it wrote
// is all there in order.
TEST(ByteChannel, WriteNowNeverWaitsOnAPipeThatBlocks) {
  for (const bool blocking : {true, false}) {
    SCOPED_TRACE(blocking ? "blocking" : "non-blocking");
    Pipe p;
    if (blocking) fcntl(p.write_end, F_SETFL, fcntl(p.write_end, F_GETFL) & ~O_NONBLOCK);
    platform::ByteChannel c = p.channel();
    std::string sent;
    for (int i = 0; sent.size() < 4 * 1024 * 1024; ++i) sent += static_cast<char>('a' + i % 26);
    bool gone = false;
    std::size_t total = 0;
    const auto start = platform::Clock::now();
    while (std::size_t n = c.write_now(std::string_view(sent).substr(total), gone)) total += n;
    EXPECT_LT(platform::Clock::now() - start, 1s);
    EXPECT_FALSE(gone);
    EXPECT_GT(total, 0u);
    EXPECT_LT(total, sent.size());  // the pipe holds less
    EXPECT_EQ(c.write_now("more", gone), 0u);
    std::string got(total, '\0');
    std::size_t at = 0;
    while (at < total) {
      const ssize_t n = read(p.read_end, got.data() + at, total - at);
      ASSERT_GT(n, 0);
      at += static_cast<std::size_t>(n);
    }
    EXPECT_EQ(got, sent.substr(0, total));
  }
}

}  // namespace
