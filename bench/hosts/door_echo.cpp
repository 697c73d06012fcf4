/*
 * Measures echo delay on the real clock. A typist thread writes letters into a pipe at planned
 * times; the door host takes them from TimedLine as the caller's input, shimmer_form writes them
 * back to the screen, and TimedLine stamps each byte with the moment a line of the given speed
 * would have delivered it. door_echo then pairs each key with the first later arrival of its
 * letter. Send and arrival times count microseconds from one origin, so they can be subtracted.
 */
#include "bench/hosts/door_echo.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hosts/door/door_host.h"
#include "pc/machine.h"
#include "pc/short_string.h"

namespace {

using Clock = std::chrono::steady_clock;

std::uint64_t us_since(Clock::time_point origin) {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - origin).count());
}

// The caller's line in real time: each byte the door writes arrives 10 bits
// of the baud after the one before it (when the line was busy) or after it
// was written; the caller's keys come in through a pipe.
class TimedLine final : public hosts::door::Link {
 public:
  // Ten bits a byte: 2400 baud gives 4166 us, the fraction dropped. baud must not be 0.
  TimedLine(std::uint32_t baud, Clock::time_point origin)
      : byte_us_(10'000'000 / baud), origin_(origin) {
    if (pipe(keys_) != 0) std::abort();
  }
  ~TimedLine() override {
    ::close(keys_[0]);
    ::close(keys_[1]);
  }

  void type(char c) {
    const ssize_t n = ::write(keys_[1], &c, 1);
    (void)n;
  }

  void close() override {}
  bool is_socket() const override { return false; }
  std::optional<hosts::door::WindowSize> pty_size() const override {
    return hosts::door::WindowSize{80, 25};
  }
  void write(std::string_view bytes) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // An idle line starts at the present, a busy one goes on from its last byte. With 4166 us a
    // byte, a write at 9000 arrives at 13166 if the line was free, but at 24166 if it was busy
    // until 20000.
    line_free_us_ = std::max(line_free_us_, us_since(origin_));
    for (char c : bytes) {
      line_free_us_ += byte_us_;
      arrivals_.push_back({line_free_us_, c});
    }
    bytes_sent_ += bytes.size();
  }
  bool writable() const override { return true; }
  bool flush(int) override { return true; }
  std::uint64_t bytes_sent() const override { return bytes_sent_; }
  bool take_dropped() override { return false; }
  std::string wait_input(int timeout_ms, std::size_t max_bytes) override {
    // poll ignores a negative descriptor, so with max_bytes 0 this only waits out the timeout and
    // leaves the keys in the pipe.
    struct pollfd p {
      max_bytes > 0 ? keys_[0] : -1, POLLIN, 0
    };
    if (poll(&p, 1, timeout_ms) <= 0) return "";
    char buf[64];
    const ssize_t n = read(keys_[0], buf, std::min(sizeof buf, max_bytes));
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : "";
  }
  bool lost() const override { return false; }
  bool take_quit() override { return false; }
  bool take_resize() override { return false; }

  struct Arrival {
    std::uint64_t at_us;
    char byte;
  };
  std::vector<Arrival> arrivals() {
    std::lock_guard<std::mutex> lock(mutex_);
    return arrivals_;
  }

 private:
  std::uint64_t byte_us_;
  Clock::time_point origin_;
  int keys_[2] = {-1, -1};
  std::mutex mutex_;
  std::uint64_t bytes_sent_ = 0;
  std::uint64_t line_free_us_ = 0;
  std::vector<Arrival> arrivals_;
};

// A form field on row 12 and a prompt shimmering on row 24 one step every
// 30 ms; keys typed are written into the field as they come.
void shimmer_form(pc::Machine& m, std::uint64_t until_us) {
  pc::Console& con = m.console();
  con.set_attr(0x1F);
  con.gotoxy(20, 12);
  con.write(pc::ShortString(255, "name: " + std::string(40, ' ')));
  const std::string prompt = "press any key to go on";
  const int length = static_cast<int>(prompt.size());
  for (int step = 0, filled = 0; m.clock().now_us() < until_us; ++step) {
    for (int k = 0; k < length; ++k) {
      // Distance from the bright spot, which moves one letter a step and starts again at the first
      // after the 22nd.
      const int d = std::abs(k - step % length);
      con.set_attr(d == 0 ? 0x0F : d == 1 ? 0x07 : 0x08);
      con.gotoxy(30 + k, 24);
      con.write(pc::ShortString(255, std::string(1, prompt[static_cast<std::size_t>(k)])));
    }
    // The prompt has moved the cursor, so go back to the field: column 26 follows the label, and
    // the 41st key overwrites the first.
    con.gotoxy(26 + filled % 40, 12);
    while (con.keypressed()) {
      con.write(con.read_char());
      ++filled;
    }
    m.delay_ms(30);
  }
}

// Sorts its own copy. The index is cut to a whole number: with 30 values, 0.5 picks the 16th
// smallest, and 1 is held to the last.
double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

}  // namespace

int door_echo(std::uint32_t baud, int keys) {
  const Clock::time_point origin = Clock::now();
  // The host takes ownership below; this plain pointer stays valid only while the host lives,
  // which must be until the arrivals are copied.
  auto* line = new TimedLine(baud, origin);
  hosts::HostOptions options;
  options.door.on = true;
  options.door.drop.baud = baud;
  options.door.drop.minutes_left = 60;
  options.door.idle_minutes = 0;
  std::string error;
  auto host =
      hosts::make_door_host(options, std::unique_ptr<hosts::door::Link>(line), nullptr, &error);
  if (!host) {
    std::fprintf(stderr, "host_bench: %s\n", error.c_str());
    return 1;
  }
  // Keys once the field has reached the caller, at spacings that meet the
  // shimmer's writes at many points.
  const std::uint64_t first_key_us = 2'000'000;
  std::vector<std::uint64_t> typed_us;
  std::uint64_t at_us = first_key_us;
  for (int i = 0; i < keys; ++i) {
    typed_us.push_back(at_us);
    // Gaps run from 389 ms to just under 450 ms: 389000 us after the first key, 396919 after the
    // second.
    at_us += 389'000 + static_cast<std::uint64_t>(i) * 7'919 % 61'000;
  }
  // Leaves the last echo over a second to arrive.
  const std::uint64_t end_us = at_us + 1'000'000;
  const std::string letters = "QXZJVKWBMPY";
  // Written only by the typist and read only after its join, so it needs no lock.
  std::vector<std::uint64_t> sent_us(typed_us.size());
  std::thread typist([&] {
    for (std::size_t i = 0; i < typed_us.size(); ++i) {
      std::this_thread::sleep_until(origin + std::chrono::microseconds(typed_us[i]));
      // The real time, since the sleep may end late; taken before the write so that the delay
      // includes it.
      sent_us[i] = us_since(origin);
      line->type(letters[i % letters.size()]);
    }
  });
  {
    pc::Machine m(*host, pc::ClockKind::real);
    try {
      shimmer_form(m, end_us);
    } catch (const pc::ProgramExit&) {
    }
    host->finish(m, 0);
  }
  typist.join();

  const std::vector<TimedLine::Arrival> arrivals = line->arrivals();
  std::vector<double> latency_ms;
  for (std::size_t i = 0; i < sent_us.size(); ++i) {
    const char letter = letters[i % letters.size()];
    // A key whose letter never arrives adds no latency, so the percentiles cover only the keys
    // seen.
    for (const TimedLine::Arrival& a : arrivals)
      if (a.at_us >= sent_us[i] && a.byte == letter) {
        latency_ms.push_back(static_cast<double>(a.at_us - sent_us[i]) / 1000);
        break;
      }
  }
  std::uint64_t busy = 0;
  for (const TimedLine::Arrival& a : arrivals)
    if (a.at_us >= first_key_us && a.at_us < at_us) ++busy;
  std::printf("# door host at %u bps, real clock, %d keys typed while a prompt shimmers\n", baud,
              keys);
  std::printf("door_echo_keys_seen %zu of %d\n", latency_ms.size(), keys);
  std::printf("door_echo_ms min %.0f median %.0f p90 %.0f max %.0f\n", percentile(latency_ms, 0),
              percentile(latency_ms, 0.5), percentile(latency_ms, 0.9), percentile(latency_ms, 1));
  // Bytes times 10 bits over what the baud allows: 120 B/s at 2400 baud is 50 %.
  std::printf("door_line_busy %.0f %% (%.0f B/s of %u)\n",
              100.0 * static_cast<double>(busy) * 10 / baud /
                  (static_cast<double>(at_us - first_key_us) / 1e6),
              static_cast<double>(busy) / (static_cast<double>(at_us - first_key_us) / 1e6),
              baud / 10);
  return 0;
}
