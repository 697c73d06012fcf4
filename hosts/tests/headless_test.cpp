// Choosing the host, and the headless host's part in a real-clock run.
#include "hosts/headless.h"

#include <gtest/gtest.h>
#include <unistd.h>  // isatty: mingw-w64 has it too

#include <chrono>

#include "environment.h"
#include "hosts/factory.h"
#include "pc/machine.h"

namespace {

TEST(HostChoice, NoneIsHeadlessAndUnknownNamesAreRefused) {
  std::string error;
  hosts::HostOptions o;
  o.video = *hosts::value_of(hosts::video_words, "none");
  auto host = hosts::make_host(o, &error);
  ASSERT_NE(host, nullptr);
  EXPECT_NE(dynamic_cast<hosts::HeadlessHost*>(host.get()), nullptr);
  EXPECT_FALSE(host->has_live_input());
  EXPECT_EQ(host->audio(), nullptr);
  EXPECT_EQ(host->default_clock(), pc::ClockKind::virtual_time);

  EXPECT_EQ(hosts::value_of(hosts::video_words, "cinema"), std::nullopt);
  EXPECT_EQ(hosts::value_of(hosts::video_words, "NONE"), std::nullopt);  // as spelled
  // Each word must look up its own value; a word listed twice with different values would fail
  // here.
  for (const auto& s : hosts::colors_words) {
    EXPECT_EQ(hosts::value_of(hosts::colors_words, s.word), s.value) << s.word;
  }
  EXPECT_EQ(hosts::word_of(hosts::colors_words, hosts::TerminalColors::c256), "256");
}

TEST(HostChoice, AutoWithoutDisplayOrTerminalIsHeadless) {
  // Under the test runner standard input is not a terminal unless run by hand.
  if (isatty(0) && isatty(1)) GTEST_SKIP() << "run on a terminal";
  testkit::unset_env("DISPLAY");
  testkit::unset_env("WAYLAND_DISPLAY");
  std::string error;
  hosts::HostOptions o;
  auto host = hosts::make_host(o, &error);
  ASSERT_NE(host, nullptr) << error;
  EXPECT_NE(dynamic_cast<hosts::HeadlessHost*>(host.get()), nullptr);
}

TEST(HeadlessHost, RealClockWaitsSleepUntilProgramTimeIsDue) {
  hosts::HeadlessHost host;
  pc::Machine m(host, pc::ClockKind::real);
  auto start = std::chrono::steady_clock::now();
  m.delay_ms(40);
  m.wait_retrace();
  EXPECT_GE(std::chrono::steady_clock::now() - start,
            std::chrono::microseconds(pc::Clock::frame_start_us(pc::Clock::frame_at(40000) + 1)));
  EXPECT_EQ(m.clock().now_us(), pc::Clock::frame_start_us(3));
  // Each wait shows the frame it begins in; the host wants none after.
  EXPECT_EQ(host.last_frame(), 2u);
}

}  // namespace
