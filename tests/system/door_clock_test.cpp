// The door host on the virtual clock, with a simulated caller on a line of a
// given baud: how soon a key typed while the screen animates reaches the
// caller's screen, and how the caller's minutes and an idle caller end a
// run (the warning on the bottom row a minute before, the log line).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ansi_screen.h"
#include "hosts/door/door_host.h"
#include "memberapp/program.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "testkit.h"

namespace systest {

using testkit::AnsiScreen;
namespace {

// A caller at the far end of a serial line of `baud` (10 bits a byte): the
// bytes the door writes are queued on the line and arrive one after another.
// The caller types `keys` at their program times.
class SimulatedCaller final : public hosts::door::Link {
 public:
  struct Key {
    std::uint64_t at_us;
    std::string bytes;
  };
  struct Arrival {
    std::uint64_t at_us;
    char byte;
  };
  struct Write {
    std::uint64_t at_us;  // when the door wrote it
    std::string bytes;
  };

  SimulatedCaller(std::uint32_t baud, std::vector<Key> keys)
      : byte_us_(baud ? 10'000'000 / baud : 0), keys_(keys.begin(), keys.end()) {}

  void attach(const pc::Machine* m) { machine_ = m; }
  std::uint64_t now_us() const { return machine_ ? machine_->clock().now_us() : 0; }

  void close() override {}
  bool is_socket() const override { return false; }
  std::optional<hosts::door::WindowSize> pty_size() const override {
    hosts::door::WindowSize s;
    s.columns = 80;
    s.rows = 25;
    return s;
  }
  void write(std::string_view bytes) override {
    const std::uint64_t now = now_us();
    writes_.push_back({now, std::string(bytes)});
    line_free_us_ = std::max(line_free_us_, now);
    for (char c : bytes) {
      line_free_us_ += byte_us_;
      arrivals_.push_back({line_free_us_, c});
    }
    if (now < watch_until_us) max_queued_us_ = std::max(max_queued_us_, line_free_us_ - now);
  }
  bool writable() const override { return true; }
  bool flush(int) override { return true; }
  std::uint64_t bytes_sent() const override {
    std::uint64_t n = 0;
    for (const Write& w : writes_) n += w.bytes.size();
    return n;
  }
  bool take_dropped() override { return false; }
  std::string wait_input(int, std::size_t max_bytes) override {
    std::string out;
    while (!keys_.empty() && keys_.front().at_us <= now_us() && out.size() < max_bytes) {
      std::string& key = keys_.front().bytes;
      const std::size_t n = std::min(key.size(), max_bytes - out.size());
      out += key.substr(0, n);
      key.erase(0, n);
      if (key.empty()) keys_.pop_front();
    }
    bytes_read_ += out.size();
    return out;
  }
  std::size_t bytes_read() const { return bytes_read_; }
  bool lost() const override { return false; }
  bool take_quit() override { return false; }
  bool take_resize() override { return false; }

  const std::vector<Arrival>& arrivals() const { return arrivals_; }
  const std::vector<Write>& writes() const { return writes_; }
  // The longest the line was behind the door before this time.
  std::uint64_t watch_until_us = ~std::uint64_t{0};
  std::uint64_t max_queued_us() const { return max_queued_us_; }
  // The caller's screen as it stood at `at_us`.
  AnsiScreen screen_at(std::uint64_t at_us) const {
    AnsiScreen s(80, 25);
    std::string bytes;
    for (const Arrival& a : arrivals_)
      if (a.at_us <= at_us) bytes += a.byte;
    s.feed(bytes);
    return s;
  }

 private:
  const pc::Machine* machine_ = nullptr;
  std::uint64_t byte_us_;
  std::deque<Key> keys_;
  std::uint64_t line_free_us_ = 0, max_queued_us_ = 0;
  std::vector<Arrival> arrivals_;
  std::vector<Write> writes_;
  std::size_t bytes_read_ = 0;
};

struct DoorRun {
  int exit_code = -1;
  std::string page;                // the PC's text page at the end, 4000 bytes
  std::string log;                 // its line in door.log
  std::unique_ptr<pc::Host> host;  // which owns the caller
};

// Runs `program` on the door host with `caller` on the virtual clock.
DoorRun run_door(SimulatedCaller* caller, std::uint32_t baud, int minutes_left, int idle_minutes,
                 const std::function<void(pc::Machine&)>& program) {
  testkit::TempDir dir;
  hosts::HostOptions options;
  options.door.on = true;
  options.door.drop.baud = baud;
  options.door.drop.minutes_left = minutes_left;
  options.door.drop.node = 3;
  options.door.drop.handle = "Cool/Cat";
  options.door.idle_minutes = idle_minutes;
  options.door.run_dir = (dir.path() / "run").string();
  options.door.log_path = (dir.path() / "door.log").string();
  std::filesystem::create_directory(options.door.run_dir);
  std::string error;
  DoorRun run;
  run.exit_code = 0;
  run.host = hosts::make_door_host(
      options, std::unique_ptr<hosts::door::Link>(caller), [caller] { return caller->now_us(); },
      &error);
  EXPECT_TRUE(run.host) << error;
  if (!run.host) return run;
  {
    pc::Machine m(*run.host, pc::ClockKind::virtual_time);
    caller->attach(&m);
    m.dos().set_current_dir(dir.path() / "run");
    try {
      program(m);
    } catch (const pc::ProgramExit& e) {
      run.exit_code = e.code;
    }
    m.run_exit_guards();
    for (std::uint16_t i = 0; i < 4000; ++i) run.page += static_cast<char>(m.vga().b800()[i]);
    run.host->finish(m, run.exit_code);
    caller->attach(nullptr);
  }
  std::ifstream log(options.door.log_path);
  std::getline(log, run.log);
  return run;
}

TEST(DoorClock, KeysEchoSoonWhileTheScreenAnimatesAt2400Bps) {
  // A form field on row 12 typed into while a prompt shimmers on row 24,
  // one step every 30 ms, as the programs' prompts do.  The keys come at
  // spacings that meet the shimmer's writes at many points.
  const std::uint32_t baud = 2400;
  const std::uint64_t byte_us = 10'000'000 / baud;
  const std::string typed = "QXZJVKWBQMXJZPVY";
  std::vector<SimulatedCaller::Key> keys;
  const std::uint64_t first_key_us = 20'000'000;  // after the page is on the caller's screen
  std::uint64_t at_us = first_key_us;
  for (std::size_t i = 0; i < typed.size(); ++i) {
    keys.push_back({at_us, std::string(1, typed[i])});
    at_us += 389'000 + (i * 7'919) % 61'000;
  }
  auto* caller = new SimulatedCaller(baud, keys);
  const std::uint64_t end_us = at_us + 1'000'000;
  caller->watch_until_us = end_us;
  std::vector<std::uint64_t> echoed_us;  // when the program wrote each key
  const DoorRun run = run_door(caller, baud, 60, 0, [&](pc::Machine& m) {
    pc::Console& con = m.console();
    for (int row = 1; row <= 25; ++row) {
      con.gotoxy(1, row);
      con.set_attr(static_cast<std::uint8_t>(0x10 + row % 7));
      con.write(pc::ShortString(255, std::string(row == 25 ? 79 : 80, 'a' + row % 26)));
    }
    con.set_attr(0x1F);
    con.gotoxy(20, 12);
    con.write(pc::ShortString(255, "name: " + std::string(30, ' ')));
    const std::string prompt = "press any key to go on";
    int step = 0, filled = 0;
    while (m.clock().now_us() < end_us) {
      for (int k = 0; k < static_cast<int>(prompt.size()); ++k) {
        const int d = std::abs(k - step % static_cast<int>(prompt.size()));
        con.set_attr(d == 0 ? 0x0F : d == 1 ? 0x07 : 0x08);
        con.gotoxy(30 + k, 24);
        con.write(pc::ShortString(255, std::string(1, prompt[static_cast<std::size_t>(k)])));
      }
      ++step;
      con.gotoxy(26 + filled, 12);
      while (con.keypressed()) {
        con.write(con.read_char());
        echoed_us.push_back(m.clock().now_us());
        ++filled;
      }
      con.delay(30);
    }
  });
  EXPECT_EQ(run.exit_code, 0) << run.log;
  ASSERT_EQ(echoed_us.size(), keys.size());

  // Each key's echo: the first arrival of its letter after it was typed, and
  // the start of the write that carried it.
  const auto& arrivals = caller->arrivals();
  const auto& writes = caller->writes();
  std::vector<std::uint64_t> latencies_us;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const SimulatedCaller::Key& k = keys[i];
    SCOPED_TRACE(k.bytes);
    auto echo = std::find_if(arrivals.begin(), arrivals.end(), [&](const auto& a) {
      return a.at_us >= k.at_us && a.byte == k.bytes[0];
    });
    ASSERT_NE(echo, arrivals.end());
    std::size_t first_byte = 0;
    auto carrier = writes.begin();
    for (; carrier != writes.end(); ++carrier) {
      if (first_byte + carrier->bytes.size() > static_cast<std::size_t>(echo - arrivals.begin()))
        break;
      first_byte += carrier->bytes.size();
    }
    ASSERT_NE(carrier, writes.end());
    // The frames drawn after the key came in did not take the line from its
    // answer: the door's next write carries the echo, as soon as the
    // program has written it (not with the next frame).
    auto next = std::find_if(writes.begin(), writes.end(),
                             [&](const auto& w) { return w.at_us > k.at_us; });
    EXPECT_EQ(next, carrier) << next->bytes;
    EXPECT_EQ(carrier->at_us, echoed_us[i]);
    // Ahead of it on the line at most the window: 8 bytes, with what the
    // line still carried when the key came ...
    std::uint64_t ahead_bytes = 0;
    for (const auto& a : arrivals)
      if (a.at_us > k.at_us && a.at_us <= arrivals[first_byte].at_us - byte_us) ++ahead_bytes;
    EXPECT_LE(ahead_bytes, 8u);
    // ... then the echo's own bytes, with nothing between: a move, a colour
    // change and the letter.
    const std::size_t own_bytes =
        static_cast<std::size_t>(echo - arrivals.begin()) - first_byte + 1;
    EXPECT_EQ(echo->at_us - arrivals[first_byte].at_us + byte_us, own_bytes * byte_us);
    EXPECT_LE(own_bytes, 16u);
    latencies_us.push_back(echo->at_us - k.at_us);
  }
  // 24 bytes are 100 ms of the line: every key shows within that.
  EXPECT_LE(*std::max_element(latencies_us.begin(), latencies_us.end()), 100'000u);
  // The echo is not fast because the line was idle: the shimmer keeps it
  // busy, and yet the door never queues more than a moment of output: its
  // 40 ms window and, past it, one answer to a key (24 bytes).
  std::uint64_t busy_bytes = 0;
  for (const auto& a : arrivals)
    if (a.at_us >= first_key_us && a.at_us < end_us - 1'000'000) ++busy_bytes;
  const double seconds = static_cast<double>(end_us - 1'000'000 - first_key_us) / 1e6;
  EXPECT_GT(static_cast<double>(busy_bytes) / seconds, 0.7 * baud / 10);
  EXPECT_LE(caller->max_queued_us(), 40'000 + 24 * byte_us);
  const AnsiScreen end = caller->screen_at(~std::uint64_t{0});
  EXPECT_EQ(end.row_text(11).substr(19, 6 + typed.size()), "name: " + typed);
}

// A still form that looks at the keyboard every 30 ms: each key's echo goes
// out when the program has written it, not with the next frame.
TEST(DoorClock, AnEchoGoesWhenTheProgramHasWrittenIt) {
  std::vector<SimulatedCaller::Key> keys = {{3'010'000, "A"}, {3'520'000, "B"}};
  auto* caller = new SimulatedCaller(2400, keys);
  std::vector<std::uint64_t> echoed_us;
  const DoorRun run = run_door(caller, 2400, 60, 0, [&](pc::Machine& m) {
    pc::Console& con = m.console();
    con.gotoxy(10, 5);
    while (m.clock().now_us() < 4'000'000) {
      while (con.keypressed()) {
        con.write(con.read_char());
        echoed_us.push_back(m.clock().now_us());
      }
      con.delay(30);
    }
  });
  EXPECT_EQ(run.exit_code, 0) << run.log;
  ASSERT_EQ(echoed_us.size(), keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    auto carrier = std::find_if(
        caller->writes().begin(), caller->writes().end(),
        [&](const auto& w) { return w.bytes.find(keys[i].bytes) != std::string::npos; });
    ASSERT_NE(carrier, caller->writes().end()) << keys[i].bytes;
    EXPECT_EQ(carrier->at_us, echoed_us[i]) << keys[i].bytes;
  }
}

// memberapp's opening page at 2400 bps: the prompt on row 24 shimmers in
// every frame, and yet the rest of the page reaches the caller while it does.
TEST(DoorClock, AShimmeringRowDoesNotKeepTheRestOfThePageFromASlowCaller) {
  auto* caller = new SimulatedCaller(2400, {{2'000'000, "p"}});
  const DoorRun run = run_door(caller, 2400, 2, 0, [](pc::Machine& m) { memberapp::run(m); });
  EXPECT_EQ(run.exit_code, 255);  // the caller's two minutes
  ASSERT_EQ(run.page.size(), 4000u);
  // A page of about 3 KB takes some 13 s of the line; well before the
  // minutes are up, every row but the shimmering one shows as on the PC.
  const AnsiScreen seen = caller->screen_at(90'000'000);
  for (int y = 0; y < 23; ++y) {
    std::string row;
    for (int x = 0; x < 80; ++x) {
      const auto ch =
          static_cast<std::uint8_t>(run.page[static_cast<std::size_t>(y * 160 + x * 2)]);
      row += static_cast<char>(ch == 0 || ch == 255 ? ' ' : ch);
    }
    EXPECT_EQ(seen.row_text(y), row) << "row " << y + 1;
  }
}

// memberapp at its first question, nobody typing (idle), and a caller who
// answers it and then sits at the next screen until the minutes are up.
TEST(DoorClock, TheCallersTimeEndsTheRunAfterAWarningOnTheBottomRow) {
  struct Case {
    const char* name;
    int minutes_left, idle_minutes;
    std::vector<SimulatedCaller::Key> keys;
    std::string warning, goodbye, reason;
  };
  const Case cases[] = {
      {"idle", 60, 2, {}, "No key for a while", "No key for 2 minutes: goodbye.", "idle timeout"},
      {"minutes left",
       3,
       0,
       {{5'000'000, "p"}},
       "One minute left",
       "Your time is up.",
       "time limit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* caller = new SimulatedCaller(9600, c.keys);
    const std::uint64_t end_us =
        static_cast<std::uint64_t>(c.idle_minutes ? c.idle_minutes : c.minutes_left) * 60'000'000;
    const DoorRun run = run_door(caller, 9600, c.minutes_left, c.idle_minutes,
                                 [](pc::Machine& m) { memberapp::run(m); });
    EXPECT_EQ(run.exit_code, 255);
    EXPECT_NE(run.log.find("node 3 \"Cool/Cat\" no file (" + c.reason + ", "), std::string::npos)
        << run.log;
    const auto bottom = [&](std::uint64_t at_us) { return caller->screen_at(at_us).row_text(24); };
    EXPECT_EQ(bottom(end_us - 61'000'000).find(c.warning), std::string::npos);
    EXPECT_NE(bottom(end_us - 59'000'000).find(c.warning), std::string::npos)
        << bottom(end_us - 59'000'000);
    EXPECT_EQ(bottom(end_us - 1'000'000).find(c.goodbye), std::string::npos);
    EXPECT_NE(bottom(end_us + 1'000'000).find(c.goodbye), std::string::npos)
        << bottom(end_us + 1'000'000);
  }
}

// A caller who pastes a megabyte while the program looks at no key: the
// keys that wait are as many as a PC's type-ahead holds, the rest are
// dropped and counted in the log, and the door reads from the line only as
// fast as it hands keys on (the paste waits on the line, not in memory).
TEST(DoorClock, TypeAheadIsBoundedAndTheRestIsDropped) {
  std::string paste;
  for (int i = 0; i < 1'000'000; ++i) paste += static_cast<char>('a' + i % 26);
  auto* caller = new SimulatedCaller(115200, {{1'000'000, paste}});
  std::string got;
  const DoorRun run = run_door(caller, 115200, 60, 0, [&](pc::Machine& m) {
    pc::Console& con = m.console();
    con.delay(60'000);
    for (int i = 0; i < 256 + 15; ++i) got += con.read_char();
  });
  EXPECT_EQ(run.exit_code, 0) << run.log;
  EXPECT_EQ(got.find_first_not_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << got;
  EXPECT_EQ(got.substr(0, 26), paste.substr(0, 26));
  const std::size_t read = caller->bytes_read();
  EXPECT_LT(read, paste.size() / 100);
  const std::size_t at = run.log.find(" keys dropped)");
  ASSERT_NE(at, std::string::npos) << run.log;
  const std::size_t from = run.log.rfind(", ", at) + 2;
  const std::size_t dropped = std::stoul(run.log.substr(from, at - from));
  // What was read is what the program took, what was dropped and at most
  // a type-ahead's worth still waiting for it.
  EXPECT_LE(got.size() + dropped, read);
  EXPECT_GE(got.size() + dropped + 256 + 15, read);
}

}  // namespace
}  // namespace systest
