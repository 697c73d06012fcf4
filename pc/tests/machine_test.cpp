// Program time: delays, retrace waits, port costs, frames shown, the key test.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "pc/scancodes.h"
#include "testkit.h"

namespace {

namespace sc = pc::scan;
using sc::released;

using pc::Clock;
using testkit::Pc;

TEST(MachineClock, VirtualDelaysSumExactly) {
  Pc pc;
  std::uint64_t sum_ms = 0;
  for (std::uint32_t ms : {0u, 1u, 2u, 7u, 997u, 65535u, 0u, 10u}) {
    pc.machine().delay_ms(ms);
    sum_ms += ms;
    EXPECT_EQ(pc.now_us(), sum_ms * 1000);
  }
  pc.con().delay(700);
  EXPECT_EQ(pc.now_us(), (sum_ms + 700) * 1000);
}

TEST(MachineClock, RetraceWaitsLandOnFrameStarts) {
  Pc pc;
  pc::Machine& m = pc.machine();
  // At time 0 frame 0's retrace runs: it is let pass, the wait ends at frame 1.
  m.wait_retrace();
  EXPECT_EQ(pc.now_us(), Clock::frame_start_us(1));
  EXPECT_EQ(pc.now_us(), 14286u);  // 1/70 s, rounded up
  EXPECT_TRUE(m.clock().in_retrace());
  m.wait_retrace();
  EXPECT_EQ(pc.now_us(), Clock::frame_start_us(2));

  // Inside a running retrace, and outside one: both wait for the next frame.
  m.charge_us(Clock::retrace_us - 1);
  EXPECT_TRUE(m.clock().in_retrace());
  m.wait_retrace();
  EXPECT_EQ(pc.now_us(), Clock::frame_start_us(3));
  m.delay_ms(5);
  m.wait_retrace();
  EXPECT_EQ(pc.now_us(), Clock::frame_start_us(4));

  // 70 waits are one second.
  for (int i = 0; i < 70; ++i) m.wait_retrace();
  EXPECT_EQ(pc.now_us(), Clock::frame_start_us(74));
  EXPECT_EQ(Clock::frame_start_us(70), 1000000u);
}

TEST(MachineClock, PollingTheStatusRegisterReachesTheNextRetrace) {
  Pc pc;
  pc::Machine& m = pc.machine();
  m.delay_ms(3);
  // The program's own wait: let a running retrace pass, then wait for one.
  while (m.in8(0x3DA) & 0x08) {
  }
  while (!(m.in8(0x3DA) & 0x08)) {
  }
  // The read that saw the retrace begin was made at the frame's start.
  EXPECT_EQ(pc.now_us(), Clock::frame_start_us(1) + 1);
  EXPECT_EQ(pc.host().last_frame(), 1u);
}

TEST(MachineClock, DacPortsCostProgramTime) {
  Pc pc;
  pc::Machine& m = pc.machine();
  m.out8(0x3C8, 0);
  for (int i = 0; i < 768; ++i) m.out8(0x3C9, static_cast<std::uint8_t>(i & 63));
  EXPECT_EQ(pc.now_us(), 769u);
  m.out8(0x3C7, 0);
  for (int i = 0; i < 768; ++i) m.in8(0x3C9);
  EXPECT_EQ(pc.now_us(), 2 * 769u);

  pc::Palette pal{};
  m.bios_set_dac_block(0, 256, pal.data());
  EXPECT_EQ(pc.now_us(), 2 * 769u + 768u);
  m.bios_read_dac_block(0, 256, pal.data());
  EXPECT_EQ(pc.now_us(), 2 * 769u + 2 * 768u);

  // Other ports and memory cost nothing.
  m.out8(0x3D4, 0x0C);
  m.out8(0x3D5, 0);
  m.vga().a000()[5] = 1;
  EXPECT_EQ(pc.now_us(), 2 * 769u + 2 * 768u);
}

// A host that records what it was shown.
class RecordingHost : public hosts::HeadlessHost {
 public:
  void present(const pc::Machine& m, std::uint64_t frame) override {
    frames.push_back(frame);
    dac0.push_back(m.vga().dac()[0]);
    HeadlessHost::present(m, frame);
  }
  std::vector<std::uint64_t> frames;
  std::vector<int> dac0;
};

class SpanRecorder : public pc::TimeObserver {
 public:
  void time_passing(const pc::Machine&, std::uint64_t from, std::uint64_t to) override {
    if (!spans.empty()) {
      EXPECT_EQ(spans.back().second, from);
    }
    spans.emplace_back(from, to);
  }
  std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;
};

TEST(MachineClock, FramesAreShownAtWaitsAndAfterWholePaletteLoads) {
  RecordingHost host;
  pc::Machine m(host, pc::ClockKind::virtual_time);
  SpanRecorder spans;
  m.add_time_observer(&spans);

  // 20 palette loads with no wait: frame 0 shows at the first port access
  // (nothing written yet), frame 1 begins during the 19th load and is shown
  // when that load is whole, never with half a palette.
  for (int load = 0; load < 20; ++load) {
    m.out8(0x3C8, 0);
    for (int i = 0; i < 768; ++i) m.out8(0x3C9, static_cast<std::uint8_t>(load + 1));
  }
  EXPECT_EQ(host.frames, (std::vector<std::uint64_t>{0, 1}));
  EXPECT_EQ(host.dac0, (std::vector<int>{0, 19}));
  EXPECT_EQ(m.clock().frame(), 1u);
  // The next wait shows the finished palette once, however many frames it crosses.
  m.delay_ms(100);
  EXPECT_EQ(host.frames, (std::vector<std::uint64_t>{0, 1, Clock::frame_at(20 * 769 + 100000)}));
  EXPECT_EQ(host.dac0, (std::vector<int>{0, 19, 20}));
  m.delay_ms(1);  // within the same frame: nothing new to show
  EXPECT_EQ(host.frames.size(), 3u);

  // A partial load that crosses a frame shows nothing until the next wait.
  const std::uint64_t before = host.frames.size();
  m.delay_ms(0);
  const std::uint64_t next_frame = Clock::frame_start_us(m.clock().frame() + 1);
  while (m.clock().now_us() + 100 < next_frame) m.charge_us(1);
  m.out8(0x3C8, 10);
  for (int i = 0; i < 300; ++i) m.out8(0x3C9, 5);
  ASSERT_GT(m.clock().now_us(), next_frame);
  EXPECT_EQ(host.frames.size(), before);

  ASSERT_FALSE(spans.spans.empty());
  EXPECT_EQ(spans.spans.front().first, 0u);
  EXPECT_EQ(spans.spans.back().second, m.clock().now_us());
}

// On the real clock the screen a program drew goes up as its first wait
// begins, before the host sleeps; the wait then sleeps to the next frame the
// host wants presented (the screen holds still meanwhile), or to its
// deadline when the host wants none.  A frame wanted in the frame the wait
// ends in is not woken for: it goes up as the next wait begins, one wake
// for it and whatever the program draws in between.
TEST(MachineClock, RealClockShowsTheFirstScreenThenSleepsToTheFramesTheHostWants) {
  class OrderHost : public hosts::HeadlessHost {
   public:
    explicit OrderHost(std::function<std::optional<std::uint64_t>(std::uint64_t)> wants)
        : wants_(std::move(wants)) {}
    void present(const pc::Machine& m, std::uint64_t frame) override {
      events.push_back("frame " + std::to_string(frame));
      HeadlessHost::present(m, frame);
    }
    void pump(pc::Machine& m, std::optional<WallTime> sleep_until, bool wake) override {
      if (sleep_until) events.push_back("sleep");
      HeadlessHost::pump(m, sleep_until, wake);
    }
    std::optional<std::uint64_t> next_present_frame(std::uint64_t frame) const override {
      return wants_(frame);
    }
    std::vector<std::string> events;

   private:
    std::function<std::optional<std::uint64_t>(std::uint64_t)> wants_;
  };
  using Wants = std::function<std::optional<std::uint64_t>(std::uint64_t)>;
  struct Case {
    const char* name;
    Wants wants;
    std::uint32_t delay_ms;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"no frame wanted: one sleep to the deadline",
       [](std::uint64_t) { return std::nullopt; },
       100,
       {"frame 0", "sleep", "next wait", "frame 7"}},
      // Frame 2 begins at 28.6 ms, frame 3 at 42.9 ms: the wait ends in frame 2.
      {"every frame",
       [](std::uint64_t f) { return std::optional<std::uint64_t>(f + 1); },
       40,
       {"frame 0", "sleep", "frame 1", "sleep", "next wait", "frame 2"}},
      {"a blink phase at frame 5",
       [](std::uint64_t f) { return f < 5 ? std::optional<std::uint64_t>(5) : std::nullopt; },
       100,
       {"frame 0", "sleep", "frame 5", "sleep", "next wait", "frame 7"}},
      // Frame 5 begins at 71.4 ms, frame 6 at 85.7 ms.
      {"a blink phase in the frame the wait ends in",
       [](std::uint64_t f) { return f < 5 ? std::optional<std::uint64_t>(5) : std::nullopt; },
       80,
       {"frame 0", "sleep", "next wait", "frame 5"}},
  };
  // Each wait begins by presenting the frame it begins in, when that has not
  // gone up yet (100 ms is in frame 7).
  for (const Case& c : cases) {
    OrderHost host(c.wants);
    pc::Machine m(host, pc::ClockKind::real);
    m.vga().b800()[0] = 'A';
    m.delay_ms(c.delay_ms);
    host.events.push_back("next wait");
    m.delay_ms(0);
    EXPECT_EQ(host.events, c.events) << c.name;
  }
}

// A program that changed the screen in the frame presented last has its
// screen shown at the next frame, whatever the host wants.
TEST(MachineClock, RealClockShowsAChangeMadeWithinThePresentedFrameAtTheNextFrame) {
  class Host : public hosts::HeadlessHost {
   public:
    void present(const pc::Machine& m, std::uint64_t frame) override {
      frames.push_back(frame);
      HeadlessHost::present(m, frame);
    }
    std::vector<std::uint64_t> frames;
  } host;
  pc::Machine m(host, pc::ClockKind::real);
  m.delay_ms(1);  // frame 0 shown
  m.vga().b800()[0] = 'A';
  m.delay_ms(50);
  EXPECT_EQ(host.frames, (std::vector<std::uint64_t>{0, 1}));
}

TEST(MachineKeys, KeyTestTakesNoTimeButALongRunOfTestsLetsFramesPass) {
  Pc pc("<wait:100> \"a\" <wait:5> \"b\"");
  int code = pc.run([&](pc::Machine& m) {
    EXPECT_FALSE(m.bios_key_available());
    EXPECT_EQ(pc.now_us(), 0u);
    while (!m.bios_key_available()) {
    }
    // The key is due at 100 ms, which is the start of frame 7.
    EXPECT_EQ(pc.now_us(), 100000u);
    EXPECT_EQ(m.bios_read_key().ascii, 'a');
    // A polling loop sees a key the moment it falls due, between frames too.
    while (!m.console().keypressed()) {
    }
    EXPECT_EQ(pc.now_us(), 105000u);
    EXPECT_EQ(m.console().read_char(), 'b');
  });
  EXPECT_EQ(code, 0);
}

TEST(MachineKeys, ScriptWaitsCountFromWhenThePreviousKeyWasTaken) {
  Pc pc("<wait:100> \"a\" <wait:50> \"b\" <wait:50> \"c\" \"d\"");
  int code = pc.run([&](pc::Machine& m) {
    EXPECT_EQ(m.console().read_char(), 'a');
    EXPECT_EQ(pc.now_ms(), 100u);
    m.delay_ms(30);
    EXPECT_EQ(m.console().read_char(), 'b');
    EXPECT_EQ(pc.now_ms(), 150u);
    m.delay_ms(80);  // "c" fell due meanwhile: no wait
    EXPECT_EQ(m.console().read_char(), 'c');
    EXPECT_EQ(pc.now_ms(), 230u);
    // "d" becomes available only once "c" is taken, then at once.
    EXPECT_EQ(m.console().read_char(), 'd');
    EXPECT_EQ(pc.now_ms(), 230u);
  });
  EXPECT_EQ(code, 0);
}

TEST(MachineKeys, UsedUpScriptEndsTheRunAtTheNextKeyLook) {
  for (bool by_test : {false, true}) {
    Pc pc("\"a\" <wait:40>");
    bool after_last_key = false;
    int code = pc.run([&](pc::Machine& m) {
      EXPECT_EQ(m.console().read_char(), 'a');
      m.delay_ms(500);  // no key look: the run goes on
      after_last_key = true;
      if (by_test) {
        m.console().keypressed();
      } else {
        m.console().read_char();
      }
      ADD_FAILURE() << "the run went on";
    });
    EXPECT_EQ(code, 255);
    EXPECT_TRUE(after_last_key);
    EXPECT_EQ(pc.machine().exit_reason, "key script ended");
  }
  // The trailing wait delays the end.
  Pc pc("\"a\" <wait:40>");
  EXPECT_EQ(pc.run([&](pc::Machine& m) {
    m.console().read_char();
    m.wait_for_key();
  }),
            255);
  EXPECT_EQ(pc.now_ms(), 40u);
}

TEST(MachineKeys, FilteredKeysAreDroppedAndTheScriptGoesOn) {
  // The keys fall due after the filter is in place (one due at once would
  // have arrived before it).
  Pc pc("<wait:1> \"x\" <Enter> <Up> <KP+>");
  std::vector<std::uint8_t> seen;
  pc.machine().keyboard().set_filter([&](std::uint8_t byte) {
    seen.push_back(byte);
    return byte == sc::esc || byte == sc::kp_minus || byte == sc::kp_plus;
  });
  int code = pc.run([&](pc::Machine& m) {
    pc::Keystroke k = m.bios_read_key();
    EXPECT_EQ(k.scan, sc::kp_plus);
    EXPECT_EQ(k.ascii, '+');
  });
  EXPECT_EQ(code, 0);
  const std::uint8_t x = sc::letter('x'), e0 = sc::extended_prefix;
  EXPECT_EQ(seen,
            (std::vector<std::uint8_t>{x, released(x), sc::enter, released(sc::enter), e0, sc::up,
                                       e0, released(sc::up), sc::kp_plus, released(sc::kp_plus)}));
}

// A key meets the routing in force when it fell due, even when the program
// changes the routing without waiting in between (only port costs passed).
TEST(MachineKeys, AKeyDueBeforeARoutingChangeMeetsTheRoutingOfItsTime) {
  auto drop_all = [](std::uint8_t) { return false; };
  {
    Pc pc("<wait:10> \"a\"");
    pc.machine().charge_us(20000);
    pc.machine().keyboard().set_filter(drop_all);
    EXPECT_EQ(pc.machine().keyboard().queued(), 1u) << "due before the filter went in";
  }
  {
    Pc pc("<wait:10> \"a\"");
    pc.machine().keyboard().set_filter(drop_all);
    pc.machine().charge_us(20000);
    pc.machine().keyboard().clear_filter();
    EXPECT_EQ(pc.machine().keyboard().queued(), 0u) << "due while the filter was in";
    pc.machine().delay_ms(50);
    EXPECT_EQ(pc.machine().keyboard().queued(), 0u) << "dropped, not held back";
  }
}

TEST(MachineRun, HostBreakRequestEndsTheRunAtTheNextWait) {
  Pc pc;
  bool before_wait = false;
  int code = pc.run([&](pc::Machine& m) {
    m.request_break();
    m.console().write("still here");
    before_wait = true;
    m.delay_ms(10);
    ADD_FAILURE() << "the wait returned";
  });
  EXPECT_EQ(code, 255);
  EXPECT_TRUE(before_wait);
}

TEST(MachineRun, ExitGuardsRunLastFirstAndOnce) {
  Pc pc;
  std::string order;
  int code = pc.run([&](pc::Machine& m) {
    m.at_exit([&] { order += "a"; });
    m.at_exit([&] { order += "b"; });
    m.exit(7);
  });
  EXPECT_EQ(code, 7);
  EXPECT_EQ(order, "ba");
  pc.machine().run_exit_guards();
  EXPECT_EQ(order, "ba");
}

}  // namespace
