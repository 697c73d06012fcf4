// The terminal host as a terminal of a given TERM sees it: a program run on
// a pseudo-terminal of 80 x 25, its every byte kept, the start's queries
// answered as that terminal would.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "sgr_lists.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path bin_dir = BBS_BIN_DIR;

struct Terminal {
  const char* term;
  bool answers_kitty = false;
};

struct PtyRun {
  std::string output;  // everything the program sent
  int exit_code = -1;
};

// Runs `args` with TERM set, answering the device-attributes query (and the
// kitty one where `t.answers_kitty`).  Once the output holds `ready` (or a
// second after the answer when `ready` is empty), `keys` are typed.
PtyRun run_on_pty(const Terminal& t, std::vector<std::string> args, const std::string& ready,
                  const std::string& keys) {
  PtyRun run;
  struct winsize ws {};
  ws.ws_col = 80;
  ws.ws_row = 25;
  int fd = -1;
  const pid_t pid = forkpty(&fd, nullptr, nullptr, &ws);
  if (pid < 0) return run;
  if (pid == 0) {
    setenv("TERM", t.term, 1);
    for (const char* name : {"COLORTERM", "DISPLAY", "WAYLAND_DISPLAY", "SSH_CONNECTION"})
      unsetenv(name);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  bool answered = false, typed = false;
  const auto give_up = std::chrono::steady_clock::now() + 30s;
  auto answered_at = std::chrono::steady_clock::now();
  for (;;) {
    struct pollfd p {
      fd, POLLIN, 0
    };
    const int n = poll(&p, 1, 50);
    const auto now = std::chrono::steady_clock::now();
    if (n > 0) {
      char buf[65536];
      const ssize_t got = read(fd, buf, sizeof buf);
      if (got <= 0) break;  // the program has ended
      run.output.append(buf, static_cast<std::size_t>(got));
    }
    if (!answered && run.output.find("\x1b[c") != std::string::npos) {
      answered = true;
      answered_at = now;
      const std::string reply = std::string(t.answers_kitty ? "\x1b[?0u" : "") + "\x1b[?62;22c";
      if (write(fd, reply.data(), reply.size()) < 0) break;
    }
    const bool is_ready = ready.empty() ? answered && now - answered_at > 1s
                                        : run.output.find(ready) != std::string::npos;
    if (!typed && is_ready) {
      typed = true;
      if (write(fd, keys.data(), keys.size()) < 0) break;
    }
    if (now > give_up) {
      kill(pid, SIGKILL);
      break;
    }
  }
  close(fd);
  int status = 0;
  waitpid(pid, &status, 0);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::vector<std::string> demo(const std::string& mode, const std::string& more = "") {
  std::vector<std::string> args = {(bin_dir / "hostdemo").string(), "--video=terminal",
                                   "--audio=none", "--mode=" + mode};
  if (!more.empty()) args.push_back(more);
  return args;
}

using testkit::sgr_lists;

// The first SGR parameter outside `allowed`, or -1.
int foreign_sgr(const std::string& out, bool (*allowed)(int)) {
  for (const auto& list : sgr_lists(out))
    for (int v : list)
      if (!allowed(v)) return v;
  return -1;
}

bool attributes_only(int v) {
  return v == 0 || v == 1 || v == 5 || v == 7;
}
bool sixteen_colours(int v) {
  return attributes_only(v) || (v >= 30 && v <= 37) || (v >= 40 && v <= 47) ||
         (v >= 90 && v <= 97) || (v >= 100 && v <= 107);
}

std::size_t count(const std::string& s, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t i = s.find(what); i != std::string::npos; i = s.find(what, i + 1)) ++n;
  return n;
}

bool contains(const std::string& s, const std::string& what) {
  return s.find(what) != std::string::npos;
}

#define SKIP_WITHOUT_DEMO() \
  if (!fs::exists(bin_dir / "hostdemo")) GTEST_SKIP() << "hostdemo is not built"

TEST(TerminalPty, Vt100GetsNoColourNoAlternateScreenAndNothingItLacks) {
  SKIP_WITHOUT_DEMO();
  const PtyRun r = run_on_pty({"vt100"}, demo("text"), "Press", "\x1b");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_TRUE(contains(r.output, "faded")) << r.output;
  EXPECT_EQ(foreign_sgr(r.output, attributes_only), -1);
  EXPECT_GT(count(r.output, "\x1b[0;7m"), 0u) << "light backgrounds reversed";
  for (const char* absent :
       {"\x1b[?1049", "\x1b[?25", " q", "\x1b]", "\x1b[>1u", "\x1b[<u", "\x1b[?1035"})
    EXPECT_FALSE(contains(r.output, absent)) << testing::PrintToString(absent);
  // A VT100's own: cursor addressing, wrap off and on, the keypad.
  for (const char* present : {"\x1b[1;1H", "\x1b[?7l", "\x1b[?7h", "\x1b=", "\x1b>"})
    EXPECT_TRUE(contains(r.output, present)) << testing::PrintToString(present);
}

TEST(TerminalPty, LinuxConsoleFadesThroughItsPaletteSequences) {
  SKIP_WITHOUT_DEMO();
  const PtyRun r = run_on_pty({"linux"}, demo("text"), "Press", "\x1b");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(foreign_sgr(r.output, sixteen_colours), -1);
  EXPECT_FALSE(contains(r.output, "\x1b]4;"));
  EXPECT_FALSE(contains(r.output, "\x1b[?1049"));
  // The fade's 64 steps reach the console as palette entries, ending black.
  EXPECT_GT(count(r.output, "\x1b]P"), 64u);
  EXPECT_TRUE(contains(r.output, "\x1b]P0000000"));
  EXPECT_TRUE(contains(r.output, "\x1b]R")) << "the console's palette put back";
}

TEST(TerminalPty, SixteenColoursInMode13hSendNoOtherColour) {
  SKIP_WITHOUT_DEMO();
  struct Case {
    std::vector<std::string> args;
  };
  std::vector<Case> cases = {{demo("graphics", "--colors=16")}};
  if (fs::exists(bin_dir / "intro"))
    cases.push_back(
        {{(bin_dir / "intro").string(), "--video=terminal", "--audio=none", "--colors=16"}});
  for (Case& c : cases) {
    const PtyRun r = run_on_pty({"xterm-256color"}, c.args, "", "\x1b");  // Esc ends both
    EXPECT_EQ(r.exit_code, 0) << c.args[0];
    EXPECT_GT(count(r.output, "\xe2\x96\x80"), 100u) << c.args[0] << ": a picture was drawn";
    for (const char* absent : {";38;2;", ";48;2;", ";38;5;", ";48;5;"})
      EXPECT_FALSE(contains(r.output, absent)) << c.args[0] << ": " << absent;
    EXPECT_EQ(foreign_sgr(r.output, sixteen_colours), -1) << c.args[0];
  }
}

// Where the 256 colours can be redefined, the intro's picture goes as DAC
// entries: the colours as OSC 4, the cells by number; on the way out the
// terminal has its own colours back, after the last entry sent.
TEST(TerminalPty, TheIntroInTheDacsColoursWhereTheTerminalCanRedefineThem) {
  if (!fs::exists(bin_dir / "intro")) GTEST_SKIP() << "no intro";
  const std::vector<std::string> args = {(bin_dir / "intro").string(), "--video=terminal",
                                         "--audio=none"};
  // Plain xterm too: its entry gives 8 colours, xterm redefines its 256.
  for (const char* term : {"xterm-256color", "xterm", "tmux-256color"}) {
    const PtyRun r = run_on_pty({term}, args, "", "\x1b");
    EXPECT_EQ(r.exit_code, 0) << term;
    const bool dac = std::string(term).starts_with("xterm");
    if (!dac) {  // no word of redefining them: the nearest of the 256
      EXPECT_EQ(count(r.output, "\x1b]4;"), 0u) << term;
      continue;
    }
    EXPECT_GT(count(r.output, "\x1b]4;"), 256u) << "the palette and its changes";
    EXPECT_GT(count(r.output, "\xe2\x96\x80"), 100u) << "a picture was drawn";
    for (const char* absent : {";38;2;", ";48;2;"}) EXPECT_FALSE(contains(r.output, absent));
    const std::size_t reset = r.output.rfind("\x1b]104\x1b\\");
    ASSERT_NE(reset, std::string::npos);
    EXPECT_GT(reset, r.output.rfind("\x1b]4;"));
  }
}

TEST(TerminalPty, KittyKeyboardOnlyWhereTheTerminalAnswersForIt) {
  SKIP_WITHOUT_DEMO();
  for (bool kitty : {false, true}) {
    const PtyRun r = run_on_pty({"xterm-256color", kitty}, demo("graphics"), "", " ");
    EXPECT_EQ(r.exit_code, 0);
    // The kitty flags, images, sizes and the cursor style asked, the
    // device attributes last.
    EXPECT_TRUE(contains(r.output, "\x1b[?u\x1b_Gi=31,"));
    EXPECT_TRUE(contains(r.output, "\x1b\\\x1b[16t\x1b[14t\x1bP$q q\x1b\\\x1b[c"));
    // Every key as an escape code (the keypad's told apart) with its
    // shifted form and its text.
    EXPECT_EQ(contains(r.output, "\x1b[>29u"), kitty);
    EXPECT_EQ(contains(r.output, "\x1b[<u"), kitty);
    // xterm-256color without COLORTERM: the 256 colours.
    EXPECT_TRUE(contains(r.output, ";48;5;"));
    EXPECT_FALSE(contains(r.output, ";48;2;"));
  }
}

TEST(TerminalPty, DumbTerminalIsRefused) {
  SKIP_WITHOUT_DEMO();
  for (const char* video : {"--video=terminal", "--video=auto"}) {
    std::vector<std::string> args = {(bin_dir / "hostdemo").string(), video, "--audio=none"};
    const PtyRun r = run_on_pty({"dumb"}, args, "", "");
    EXPECT_EQ(r.exit_code, 2) << video;
    EXPECT_TRUE(contains(r.output, "TERM=dumb")) << r.output;
    EXPECT_TRUE(contains(r.output, "--video=none")) << r.output;
    EXPECT_FALSE(contains(r.output, "\x1b[")) << "nothing drawn: " << r.output;
  }
}

}  // namespace
