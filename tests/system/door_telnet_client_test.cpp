// A caller with a telnet client nobody here wrote: inetutils telnet in an
// 80 x 25 tmux pane, its CP437 shown as UTF-8 by luit as a BBS caller's
// terminal shows it, calls a BBS played by this test, which accepts the call
// and hands the socket to memberapp in DOOR32.SYS.  Each screen, text and
// colours, must be the one a headless run of the same keys shows, a letter
// typed must land in its field, and when the caller hangs up with telnet's
// own escape the door must end at once and log the call.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "process.h"
#include "tmux_pane.h"

namespace systest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tmux_test::TmuxPane;

const fs::path bin_dir = BBS_BIN_DIR;
const fs::path luit = BBS_LUIT;

// `name` on the PATH, or an empty path.
fs::path on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const fs::path p = fs::path(dir) / name;
    if (!dir.empty() && access(p.c_str(), X_OK) == 0) return p;
  }
  return {};
}

std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The BBS's end: a socket listening on 127.0.0.1 at a port the system picks,
// and the caller's connection once it has come.
class Bbs {
 public:
  Bbs() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(listener_, 1) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      throw std::system_error(errno, std::generic_category(), "listen");
    port_ = ntohs(addr.sin_port);
  }
  ~Bbs() {
    close_line();
    close(listener_);
  }
  Bbs(const Bbs&) = delete;
  Bbs& operator=(const Bbs&) = delete;

  int port() const { return port_; }
  // Waits up to `limit` for the call; the accepted socket is inheritable,
  // for the door.  Returns whether the caller came.
  bool answer(std::chrono::milliseconds limit) {
    pollfd p{listener_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(limit.count())) != 1) return false;
    line_ = accept(listener_, nullptr, nullptr);
    return line_ >= 0;
  }
  int line() const { return line_; }
  // The BBS's copy of the caller's socket, once the door holds its own.
  void close_line() {
    if (line_ >= 0) close(line_);
    line_ = -1;
  }

 private:
  int listener_ = -1, line_ = -1, port_ = 0;
};

std::string door32_sys(int fd) {
  return "2\r\n" + std::to_string(fd) +
         "\r\n0\r\nTest BBS 1.0\r\n1\r\nJane Doe\r\nCool/Cat\r\n100\r\n60\r\n1\r\n7\r\n";
}

// One step of the call: the key tmux sends (a key name, or literal text),
// the same in a key script, and whether the screen it leads to holds still
// (so that its colours can be compared).
struct Step {
  std::string key;
  bool literal;
  std::string script;
  bool still = true;
};

struct Expected {
  std::vector<std::string> lines;  // 25 rows of UTF-8, trailing blanks removed
  std::string page;                // the 4000-byte text page
};

// The screen of a headless run of the first `count` steps, at the key wait
// that follows them.
Expected headless(const std::vector<Step>& steps, std::size_t count) {
  ScratchDir dir;
  std::string keys;
  for (std::size_t i = 0; i < count; ++i) keys += steps[i].script + "\n";
  write_file(dir.path() / "run.keys", keys);
  ProcessSpec spec;
  spec.argv = {(bin_dir / "memberapp").string(), "--video=none", "--keys=run.keys",
               "--snapshot=end.txt", "--snapshot=end.bin"};
  spec.dir = dir.path();
  run_process(spec);  // ends as the key script runs out
  return {tmux_test::trimmed_lines(read_file(dir.path() / "end.txt")),
          read_file(dir.path() / "end.bin")};
}

std::size_t code_points(const std::string& s) {
  std::size_t n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// The rows a caller's screen shows of `lines`: all of them but the bottom
// right cell, which the door never writes (it would scroll the screen).
std::vector<std::string> as_the_caller_sees(std::vector<std::string> lines) {
  if (lines.size() == 25 && code_points(lines[24]) == 80) {
    std::string& last = lines[24];
    do last.pop_back();
    while ((static_cast<unsigned char>(last.back()) & 0xC0) == 0x80);
    last.pop_back();
    lines = tmux_test::trimmed_lines([&] {
      std::string all;
      for (const std::string& l : lines) all += l + "\n";
      return all;
    }());
  }
  return lines;
}

std::string show(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += "|" + l + "\n";
  return s;
}

// The first cell whose colours differ from the text page's attribute, or
// an empty string.  A blank shows only its background, a full block that
// does not blink only its foreground; the bottom right cell is not written.
std::string colour_difference(const std::vector<std::string>& sgr_lines, const std::string& page) {
  if (page.size() != 4000) return "no text page";
  const auto rows = tmux_test::pane_cells(sgr_lines);
  for (int y = 0; y < 25; ++y) {
    for (int x = 0; x < 80; ++x) {
      if (x == 79 && y == 24) continue;
      const std::size_t at = static_cast<std::size_t>(y * 80 + x) * 2;
      const auto ch = static_cast<std::uint8_t>(page[at]);
      const auto attr = static_cast<std::uint8_t>(page[at + 1]);
      const auto uy = static_cast<std::size_t>(y), ux = static_cast<std::size_t>(x);
      const tmux_test::PaneCell c =
          uy < rows.size() && ux < rows[uy].size() ? rows[uy][ux] : tmux_test::PaneCell{};
      const bool blank = ch == ' ' || ch == 0 || ch == 255;
      const bool block = ch == 0xDB && !(attr & 0x80);
      const bool same =
          (block || c.bg16 == ((attr >> 4) & 7)) &&
          (blank || (c.fg16 == (attr & 15) && (block || c.blink == bool(attr & 0x80))));
      if (!same) {
        std::ostringstream s;
        s << "cell " << x + 1 << "," << y + 1 << " of attribute " << std::hex << int(attr)
          << " shows fg " << std::dec << c.fg16 << " bg " << c.bg16 << " blink " << c.blink;
        return s.str();
      }
    }
  }
  return "";
}

// Whether process `pid` has ended (a zombie for its parent to reap).
bool ended(int pid) {
  const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t paren = stat.rfind(')');
  return paren == std::string::npos || stat.compare(paren, 3, ") Z") == 0;
}

TEST(Door, RealTelnetClientThroughLuit) {
  if (!tmux_test::have_tmux()) GTEST_SKIP() << "tmux is needed (Debian package tmux)";
  const fs::path telnet = on_path("inetutils-telnet");
  if (telnet.empty()) GTEST_SKIP() << "inetutils telnet is needed: scripts/setup installs it";
  if (access(luit.c_str(), X_OK) != 0)
    GTEST_SKIP() << "luit 2.0 is needed at " << luit.string() << ": scripts/setup fetches it";

  const std::vector<Step> steps = {
      {"a", true, "\"a\"", false},  // the opening show, to its shimmering prompt
      {"Enter", false, "<Enter>"},  // the menu
      {"Up", false, "<Up>"},        // the form
      {"Z", true, "\"Z\""},         // the handle's first letter
  };
  ScratchDir dir;
  const fs::path pane_dir = dir.path() / "pane", door_dir = dir.path() / "door";
  fs::create_directories(pane_dir);
  fs::create_directories(door_dir);
  Bbs bbs;
  TmuxPane pane("LANG=C.UTF-8 LC_ALL=C.UTF-8 " + quoted(luit.string()) + " -encoding CP437 -- " +
                    quoted(telnet.string()) + " 127.0.0.1 " + std::to_string(bbs.port()),
                pane_dir);
  ASSERT_TRUE(bbs.answer(20s)) << "telnet did not call; the pane shows\n" << show(pane.capture());
  write_file(door_dir / "DOOR32.SYS", door32_sys(bbs.line()));

  ProcessSpec spec;
  spec.argv = {(bin_dir / "memberapp").string(), "--door=DOOR32.SYS", "--door-dir=."};
  spec.dir = door_dir;
  bool door_ended = false;
  double hang_up_s = 0;
  spec.started = [&](int pid) {
    bbs.close_line();
    // However this ends, the door does not outlive it.
    struct Reaper {
      int pid;
      const bool& done;
      ~Reaper() {
        if (!done) kill(pid, SIGKILL);
      }
    } reaper{pid, door_ended};

    for (std::size_t k = 0; k <= steps.size(); ++k) {
      if (k > 0) pane.send({steps[k - 1].key}, steps[k - 1].literal);
      const Expected want = headless(steps, k);
      ASSERT_EQ(want.lines.size(), 25u) << "no headless snapshot after " << k << " keys";
      const std::vector<std::string> rows = as_the_caller_sees(want.lines);
      std::vector<std::string> got;
      const bool same = pane.wait_for(
          [&](const std::vector<std::string>& lines) {
            got = lines;
            return lines == rows;
          },
          20s);
      ASSERT_TRUE(same) << "after " << k << " keys the caller sees\n"
                        << show(got) << "where the headless run shows\n"
                        << show(rows);
      if (k == 0 || steps[k - 1].still) {
        EXPECT_EQ(colour_difference(pane.capture(true), want.page), "") << "after " << k << " keys";
      }
    }

    // The caller's cursor waits after the Z on row 4, shown; the door asked
    // the terminal for nothing of xterm's.
    EXPECT_EQ(pane.display("#{cursor_x},#{cursor_y} #{cursor_flag}"), "14,3 1");
    EXPECT_EQ(pane.display("#{alternate_on} #{wrap_flag}"), "0 1");

    // The caller hangs up: telnet's escape, then its own command.
    pane.send({"C-]"});
    ASSERT_TRUE(pane.wait_for(
        [](const std::vector<std::string>& lines) {
          for (const std::string& l : lines)
            if (l.find("telnet>") != std::string::npos) return true;
          return false;
        },
        20s))
        << "no telnet prompt; the pane shows\n"
        << show(pane.capture());
    const auto hung_up = std::chrono::steady_clock::now();
    pane.send({"close"}, true);
    pane.send({"Enter"});
    while (!ended(pid) && std::chrono::steady_clock::now() - hung_up < 20s)
      std::this_thread::sleep_for(10ms);
    hang_up_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - hung_up).count();
    door_ended = ended(pid);
    ASSERT_TRUE(door_ended) << "the door went on after the caller hung up";
  };
  const ProcessResult r = run_process(spec);
  EXPECT_TRUE(door_ended);
  EXPECT_EQ(r.exit_code, 255) << r.err;
  EXPECT_LT(hang_up_s, 5.0);  // at once, not at the next key wait
  EXPECT_TRUE(pane.wait_exit(20s)) << "telnet did not end; the pane shows\n"
                                   << show(pane.capture());
  const std::string log = read_file(door_dir / "door.log");
  EXPECT_NE(log.find(" node 7 \"Cool/Cat\" no file (connection lost"), std::string::npos) << log;
}

}  // namespace
}  // namespace systest
