#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "hosts/door/door_files.h"
#include "hosts/door/door_session.h"
#include "hosts/door/drop_file.h"
#include "hosts/door/pacing.h"
#include "hosts/door/telnet.h"
#include "hosts/door/time_limits.h"
#include "hosts/door/view.h"
#include "hosts/headless.h"
#include "pc/machine.h"
#include "testkit.h"

namespace hosts::door {
namespace {

std::string lines(std::initializer_list<const char*> ls) {
  std::string s;
  for (const char* l : ls) s += std::string(l) + "\r\n";
  return s;
}

TEST(DropFile, BothFormatsAreRead) {
  DropInfo d;
  std::string error;
  ASSERT_TRUE(parse_drop_file(
      lines({"2", "5", "2400", "Mystic", "12", "Jane Doe", "", "30", "45", "1", "3"}), d, &error))
      << error;
  EXPECT_EQ(d.format, DropFormat::door32_sys);
  EXPECT_EQ(d.socket_fd, 5);
  EXPECT_EQ(d.baud, 2400u);
  EXPECT_EQ(d.handle, "Jane Doe");  // no alias: the real name
  EXPECT_EQ(d.minutes_left, 45);
  EXPECT_EQ(d.node, 3);
  EXPECT_TRUE(d.telnet);
  // A BBS with no socket to hand over: telnet, handle -1.
  ASSERT_TRUE(parse_drop_file(
      lines({"2", "-1", "0", "Mystic", "12", "Jane Doe", "", "30", "45", "1", "3"}), d, &error))
      << error;
  EXPECT_TRUE(d.telnet);
  EXPECT_EQ(d.socket_fd, -1);

  // DOOR.SYS, 52 lines with an alias; a local login is unpaced.
  std::string sys =
      lines({"COM0:", "38400", "8", "2",  "38400", "Y",        "N",   "Y",  "Y",  "Jim Bo", "Here",
             "",      "",      "",  "10", "1",     "01/01/99", "600", "10", "GR", "23"});
  for (int i = 22; i < 36; ++i) sys += "x\r\n";
  sys += "Jimmy\r\n";
  for (int i = 37; i <= 52; ++i) sys += "\r\n";
  ASSERT_TRUE(parse_drop_file(sys, d, &error)) << error;
  EXPECT_EQ(d.format, DropFormat::door_sys);
  EXPECT_TRUE(d.local);
  EXPECT_EQ(d.baud, 0u);
  EXPECT_EQ(d.socket_fd, -1);
  EXPECT_EQ(d.node, 2);
  EXPECT_EQ(d.page_rows, 23);
  EXPECT_EQ(d.real_name, "Jim Bo");
  EXPECT_EQ(d.handle, "Jimmy");
  EXPECT_FALSE(d.telnet);
}

TEST(DropFile, UntrustedValuesAreRefusedWithTheirLine) {
  const std::string ok32[] = {"2", "5", "2400", "B", "1", "Jane", "J", "30", "45", "1", "3"};
  struct Case {
    int line;
    std::string value;
    const char* says;
  };
  const Case cases[] = {
      {1, "7", "DOOR32.SYS line 1"},
      {2, "-2", "line 2"},
      {2, "67108864", "line 2"},
      {3, "2400x", "not a number"},
      {3, "4000001", "out of range"},
      {7, std::string(65, 'a'), "too long"},
      {6, "A\tB", "control character"},
      {9, "0", "line 9"},
      {9, "99999999999999999999", "line 9"},
      {10, "0", "no ANSI"},
      {11, "", "not a number"},
  };
  for (const Case& c : cases) {
    std::string text;
    for (int i = 1; i <= 11; ++i)
      text += (i == c.line ? c.value : ok32[i - 1]) + std::string("\r\n");
    DropInfo d;
    d.node = 99;
    std::string error;
    EXPECT_FALSE(parse_drop_file(text, d, &error)) << c.line << " " << c.value;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(d.node, 99);  // untouched
  }
  DropInfo d;
  std::string error;
  EXPECT_FALSE(parse_drop_file(std::string(20000, '1'), d, &error));
  EXPECT_FALSE(parse_drop_file("COMX:\r\n", d, &error));
  EXPECT_FALSE(parse_drop_file(lines({"2", "5"}), d, &error));
  EXPECT_NE(error.find("too few lines"), std::string::npos);
}

// Feeds `in` byte by byte and whole; both must give the same.
std::string data_of(const std::string& in, std::string* replies = nullptr) {
  std::string whole, r1, split, r2;
  // Two filters, since each remembers a CR or a half-read command between feeds; a connection may
  // cut the bytes at any point.
  CallerInput a(true), b(true);
  a.feed(in, whole, r1);
  for (char c : in) b.feed(std::string_view(&c, 1), split, r2);
  EXPECT_EQ(whole, split);
  EXPECT_EQ(r1, r2);
  if (replies) *replies = r1;
  return whole;
}

TEST(Telnet, CommandsAreStrippedAndLineEndsFolded) {
  using namespace std::string_literals;
  struct Case {
    std::string in, data;
  } cases[] = {
      {"ab\r\0c"s, "ab\rc"},
      {"ab\r\nc", "ab\rc"},
      {"ab\rc", "ab\rc"},
      {"\r\r\0\r\n"s, "\r\r\r"},
      {"\n", "\n"},
      {"x\xff\xffy", "x\xffy"},
      {"a\xff\xf1"
       "b\xff\xfb\x18"
       "c",
       "abc"},  // NOP, WILL TTYPE
      {"a\xff\xfa\x18\x01\xff\xff\xff\xf0"
       "b",
       "ab"},  // a subnegotiation
      {"a\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0"
       "b"s,
       "ab"},                       // NAWS 80 x 24
      {"\r\xff\xfb\x1f\0"s, "\r"},  // CR, a command, NUL
  };
  for (const Case& c : cases) EXPECT_EQ(data_of(c.in), c.data) << c.in;

  CallerInput in(true);
  std::string data, replies;
  in.feed("\xff\xfa\x1f\x00\x84\x00\x18\xff\xf0"s, data, replies);
  EXPECT_EQ(in.take_size(), (WindowSize{132, 24}));
  EXPECT_FALSE(in.take_size());

  // Asked for what it does not do, the door says no; its own offers taken.
  data_of("\xff\xfd\x18\xff\xfb\x27\xff\xfd\x01\xff\xfb\x1f", &replies);
  EXPECT_EQ(replies, "\xff\xfc\x18\xff\xfe\x27");
  // Asked again, it does not answer again: a flood of requests for every
  // option gets one refusal per option and kind.
  std::string flood;
  for (int round = 0; round < 50; ++round) {
    for (int option = 0; option < 256; ++option) {
      for (unsigned char verb : {telnet::do_, telnet::will}) {
        flood += static_cast<char>(telnet::iac);
        flood += static_cast<char>(verb);
        flood += static_cast<char>(option);
      }
    }
  }
  EXPECT_EQ(data_of(flood, &replies), "");
  EXPECT_EQ(replies.size(), 3u * (256 - 3 + 256 - 3));
  EXPECT_EQ(replies.substr(0, 9), "\xff\xfe\x01\xff\xfc\x02\xff\xfe\x02");
  // Not a socket: 255 is a byte like any other.
  CallerInput plain(false);
  data.clear();
  plain.feed("\xff\xfb\r\n", data, replies);
  EXPECT_EQ(data, "\xff\xfb\r");
  EXPECT_EQ(telnet_escape("a\xff"
                          "b\xff"),
            "a\xff\xff"
            "b\xff\xff");
}

// --door-telnet=auto: a client's negotiation among the first bytes means a
// raw telnet line; typed bytes, an escaped 255 or a cut-off IAC do not.
TEST(Telnet, TheFirstBytesTellARawLine) {
  const std::pair<std::string, bool> cases[] = {
      {"\xff\xfb\x1f", true},       // WILL NAWS
      {"ab\xff\xfd\x03", true},     // typed, then DO SGA
      {"\xff\xfa\x1f\x00P", true},  // a subnegotiation
      {"hello\r", false},
      {"\xff\xff\xfb", false},  // IAC IAC: the byte 255, then a 251
      {"\xff", false},
      {"", false},
  };
  for (const auto& [bytes, negotiates] : cases)
    EXPECT_EQ(starts_negotiation(bytes), negotiates) << testing::PrintToString(bytes);
}

TEST(Pacing, OutputStaysWithinTheWindowOfTheLine) {
  // 240 bytes a second: a 40 ms window (9.6 bytes) and an echo's 16 bytes
  // would take 104 ms, so the window holds 8 bytes, 33 ms.
  Pacer p(2400);
  EXPECT_EQ(p.window_bytes(), 8u);
  EXPECT_LT(p.window_us(), 33'400u);
  EXPECT_EQ(p.budget(0), 8u);      // idle: the window
  EXPECT_EQ(p.budget(0, 14), 8u);  // (and one unit past it, by the writer)
  p.sent(240, 0);                  // a second's worth
  EXPECT_EQ(p.budget(500'000), 0u);
  EXPECT_EQ(p.budget(1'000'000 - 12'500), 5u);  // room for 20.8 ms
  // A unit that may go past the budget waits for the line to be idle when
  // the window cannot hold it.
  EXPECT_EQ(p.budget(1'000'000 - 12'500, 14), 0u);
  EXPECT_EQ(p.room_at_us(14), 1'000'000u);
  EXPECT_EQ(p.budget(2'000'000, 14), 8u);

  Pacer fast(9600);  // 960 bytes a second: the 40 ms window holds a unit
  EXPECT_EQ(fast.window_us(), 40'000u);
  fast.sent(960, 0);
  EXPECT_EQ(fast.budget(1'000'000 - 30'000, 14), 0u);   // 9.6 bytes of room
  EXPECT_EQ(fast.budget(1'000'000 - 20'000, 14), 19u);  // 19.2
  EXPECT_EQ(fast.room_at_us(14), 1'000'000u - (40'000 - 14'583));
  // Where even an echo alone is slower than the goal, the window stays.
  EXPECT_EQ(Pacer(1200).window_us(), 40'000u);
  EXPECT_EQ(Pacer(0).budget(0), static_cast<std::size_t>(-1));
  EXPECT_EQ(Pacer(0).room_at_us(100), 0u);
}

TEST(TimeLimits, WarningsComeAMinuteBeforeTheEnds) {
  const TimeLimits l{10 * 60'000, 5 * 60'000};
  struct Case {
    std::uint64_t now_ms, last_key_ms;
    TimeState state;
  } cases[] = {
      {0, 0, TimeState::ok},
      {4 * 60'000 - 1, 0, TimeState::ok},
      {4 * 60'000, 0, TimeState::warn_idle},
      {4 * 60'000, 1, TimeState::ok},  // a key typed since
      {5 * 60'000, 0, TimeState::end_idle},
      {9 * 60'000, 8 * 60'000, TimeState::warn_session},
      {10 * 60'000, 10 * 60'000, TimeState::end_session},
      {10 * 60'000, 0, TimeState::end_session},  // the session's end first
  };
  for (const Case& c : cases)
    EXPECT_EQ(time_state(l, c.now_ms, c.last_key_ms), c.state) << c.now_ms << " " << c.last_key_ms;
  // From the start, the idle warning at 4 minutes comes before the session's at 9; from there the
  // idle end is a minute off. With no limits set the answer is 0.
  EXPECT_EQ(time_to_next_state(l, 0, 0), 4 * 60'000u);
  EXPECT_EQ(time_to_next_state(l, 4 * 60'000, 0), 60'000u);
  EXPECT_EQ(time_to_next_state(TimeLimits{}, 123, 0), 0u);
  EXPECT_EQ(time_state(TimeLimits{}, 1'000'000'000, 0), TimeState::ok);
}

TEST(DoorView, ShortScreensShowTheBottomUnlessTheCursorIsAbove) {
  EXPECT_EQ(view_top(25, 25, true, 0), 0);
  EXPECT_EQ(view_top(25, 24, false, 0), 1);  // rows 2..25
  EXPECT_EQ(view_top(25, 24, true, 5), 1);
  EXPECT_EQ(view_top(25, 24, true, 0), 0);  // the cursor on row 1
  // Rows count from 0. The bottom ten start at 15; a cursor on row 3 lies above them and pulls the
  // top up to 3, one on row 24 does not.
  EXPECT_EQ(view_top(25, 10, true, 3), 3);
  EXPECT_EQ(view_top(25, 10, true, 24), 15);
  EXPECT_EQ(view_top(25, 0, false, 0), 24);
}

TEST(DoorFiles, HandlesCannotNamePaths) {
  // Unusable characters become an underscore and are trimmed at both ends, so the dots and slashes
  // that lead out of a folder go; when nothing is left the name is "caller".
  EXPECT_EQ(safe_handle("Cool/Cat*"), "Cool_Cat");
  EXPECT_EQ(safe_handle("../../etc/passwd"), "etc_passwd");
  EXPECT_EQ(safe_handle("..."), "caller");
  EXPECT_EQ(safe_handle(""), "caller");
  EXPECT_EQ(safe_handle("\x8e\x99rger"), "rger");
  EXPECT_EQ(safe_handle(std::string(100, 'a')).size(), 24u);
  std::tm t{};
  t.tm_year = 126, t.tm_mon = 11, t.tm_mday = 25, t.tm_hour = 9, t.tm_min = 5, t.tm_sec = 7;
  EXPECT_EQ(run_folder_name(t, 3, "J. Doe"), "20261225-090507-n3-J_Doe");
  EXPECT_EQ(log_line(t, 3, "J\"D\x1b", "no file"), "2026-12-25 09:05:07 node 3 \"J?D?\" no file");
}

// The rules a door keeps whatever carries the caller (a line, the console).
TEST(DoorSession, TheFirstReasonToEndIsKeptAndTheTimesEndLeavesALastNotice) {
  DoorOptions o;
  o.drop.minutes_left = 10;
  o.idle_minutes = 5;
  const std::string idle_warning =
      " No key for a while: the door closes in a minute. Type to stay. ";
  DoorSession s(o);
  s.look(0, false, false);
  EXPECT_FALSE(s.ending());
  EXPECT_FALSE(s.take_notice_changed());
  EXPECT_EQ(s.next_change_ms(0), 4 * 60'000u);
  s.look(4 * 60'000, false, false);  // the idle warning comes, once
  EXPECT_TRUE(s.take_notice_changed());
  EXPECT_FALSE(s.take_notice_changed());
  EXPECT_EQ(s.notice(), idle_warning);
  EXPECT_EQ(notice_column(80, idle_warning.size()), 8);
  s.key_came(4 * 60'000 + 1);  // and goes with a key
  s.look(4 * 60'000 + 1, false, false);
  EXPECT_TRUE(s.take_notice_changed());
  EXPECT_EQ(s.notice(), "");
  EXPECT_EQ(s.next_change_ms(4 * 60'000 + 1), 4 * 60'000u);
  s.look(10 * 60'000, false, false);
  EXPECT_TRUE(s.ending());
  EXPECT_EQ(s.end_reason(), "time limit");
  EXPECT_EQ(s.notice(), " Your time is up. ");
  s.look(10 * 60'000 + 1, true, true);
  EXPECT_EQ(s.end_reason(), "time limit");

  DoorSession gone(o);
  gone.look(60'000, true, true);  // a lost line before an ending event
  EXPECT_EQ(gone.end_reason(), "connection lost");
  EXPECT_EQ(gone.notice(), "");
  DoorSession asked(o);
  asked.look(10 * 60'000, false, true);  // an ending event before the time
  EXPECT_EQ(asked.end_reason(), "ended by a signal");
}

TEST(DoorSession, TheLogLineNamesWhatTheRunLeftAndWhatCarriedTheCaller) {
  testkit::TempDir dir;
  const std::filesystem::path run = dir.path() / "20261225-090507-n3-Sysop";
  std::filesystem::create_directory(run);
  std::ofstream(run / "B.app") << "b";
  std::ofstream(run / "A.app.partial") << "a";
  DoorOptions o;
  o.drop.minutes_left = 10;
  o.drop.node = 3;
  o.drop.handle = "Sysop";
  o.run_dir = run.string();
  o.log_path = (dir.path() / "door.log").string();
  hosts::HeadlessHost host;
  pc::Machine machine(host, pc::ClockKind::virtual_time);
  DoorSession(o).write_log(machine, 255, "on the console", 0);
  DoorSession lost(o);
  lost.look(0, true, false);
  std::filesystem::remove_all(run);
  std::filesystem::create_directory(run);
  lost.write_log(machine, 255, "12 bytes sent", 3);
  EXPECT_FALSE(std::filesystem::exists(run));  // an empty folder goes
  std::string log((std::istreambuf_iterator<char>(std::ifstream(o.log_path).rdbuf())), {});
  const std::string folder = run.filename().string();
  const std::string in = (std::filesystem::path(folder) / "").string();  // the system's separator
  ASSERT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
  EXPECT_NE(log.find(" node 3 \"Sysop\" wrote " + in + "A.app.partial, " + in +
                     "B.app (exit 255, on the console)\n"),
            std::string::npos)
      << log;
  EXPECT_NE(
      log.find(" node 3 \"Sysop\" no file (connection lost, 12 bytes sent, 3 keys dropped)\n"),
      std::string::npos)
      << log;
  EXPECT_TRUE(machine.notes.empty());
}

}  // namespace
}  // namespace hosts::door
