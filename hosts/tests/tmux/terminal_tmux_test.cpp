// The terminal host end to end: a program in an 80 x 25 tmux pane, driven
// with send-keys, must show at each step what the headless run of the same
// keys shows (text and colours), end with the same files, and leave the
// terminal as it found it.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pc/text_attr.h"
#include "pc/text_page.h"
#include "tests/support/testkit.h"
#include "tmux_pane.h"

namespace {

// tmux's title for a pane nothing has named: the host's name.
std::string host_name() {
  char name[256] = {};
  gethostname(name, sizeof name - 1);
  return name;
}

using tmux_test::TmuxPane;
namespace fs = std::filesystem;

const fs::path bin_dir = BBS_BIN_DIR;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// One step of a run: what tmux sends (text typed, then a named key, either
// may be empty) and how a key script spells the same; whether the screen
// holds still there, so that its colours can be compared.
struct Step {
  std::string text;
  std::string key;
  std::string script;
  bool still = true;
};

// What the headless run of the first `count` steps leaves: the .txt and the
// .bin snapshot at its end.
struct Expected {
  std::vector<std::string> lines;
  std::string page;  // 4000 bytes of text page
};

Expected headless(const std::string& program, const std::string& args,
                  const std::vector<Step>& steps, std::size_t count, const fs::path& dir,
                  int* exit_code) {
  const fs::path keys = dir / ("steps-" + std::to_string(count) + ".keys");
  std::ofstream k(keys);
  for (std::size_t i = 0; i < count; ++i) k << steps[i].script << "\n";
  k.close();
  const fs::path txt = dir / ("steps-" + std::to_string(count) + ".txt");
  const fs::path bin = dir / ("steps-" + std::to_string(count) + ".bin");
  tmux_test::shell("cd '" + dir.string() + "' && '" + (bin_dir / program).string() +
                       "' --video=none --audio=none --keys='" + keys.string() + "' --snapshot='" +
                       txt.string() + "' --snapshot='" + bin.string() + "' " + args +
                       " >/dev/null 2>&1",
                   exit_code);
  return {tmux_test::trimmed_lines(read_file(txt)), read_file(bin)};
}

std::string show(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += "|" + l + "\n";
  return s;
}

// --- colours as tmux keeps them ---

// Compares the colours tmux holds with the text page's attributes under
// the default palette; returns a description of the first difference.
std::string colour_difference(const std::vector<std::string>& sgr_lines, const std::string& page) {
  const auto rows = tmux_test::pane_cells(sgr_lines);
  if (page.size() != 4000) return "no text page snapshot";
  for (std::size_t y = 0; y < rows.size() && y < 25; ++y) {
    for (std::size_t x = 0; x < rows[y].size() && x < 80; ++x) {
      const tmux_test::PaneCell& c = rows[y][x];
      const std::uint8_t attr =
          pc::ConstTextPage(reinterpret_cast<const std::uint8_t*>(page.data()))
              .attr_at(static_cast<int>(x) + 1, static_cast<int>(y) + 1);
      const bool blink = attr & 0x80;
      const std::uint32_t fg = pc::text_colours[attr & 15], bg = pc::text_colours[(attr >> 4) & 7];
      const bool blank = c.ch == ' ';
      if (c.bg_rgb != bg || (!blank && (c.fg_rgb != fg || c.blink != blink))) {
        std::ostringstream s;
        s << "cell " << x + 1 << "," << y + 1 << " attribute " << std::hex << int(attr) << ": fg "
          << c.fg_rgb << " bg " << c.bg_rgb << " blink " << c.blink;
        return s.str();
      }
    }
  }
  return "";
}

// Runs `program` in tmux through `steps`, comparing each screen with the
// headless run's; returns the tmux run's directory for file checks.
void drive(const std::string& program, const std::string& args, const std::vector<Step>& steps,
           const testkit::TempDir& tmux_dir, const testkit::TempDir& headless_dir,
           int expected_exit) {
  // 24-bit colours, which the comparison reads (tmux's own TERM gives 16).
  TmuxPane pane(
      "'" + (bin_dir / program).string() + "' --video=terminal --audio=none --colors=24bit " + args,
      tmux_dir.path());
  for (std::size_t k = 0; k <= steps.size(); ++k) {
    if (k > 0) {
      if (!steps[k - 1].text.empty()) pane.send({steps[k - 1].text}, true);
      if (!steps[k - 1].key.empty()) pane.send({steps[k - 1].key});
    }
    int code = -1;
    const Expected want = headless(program, args, steps, k, headless_dir.path(), &code);
    ASSERT_EQ(want.lines.size(), 25u) << "headless snapshot after " << k << " keys";
    std::vector<std::string> got;
    // Effects run in real time here (the credits take about 14 s).
    const bool same = pane.wait_for(
        [&](const std::vector<std::string>& lines) {
          got = lines;
          return lines == want.lines;
        },
        std::chrono::seconds(30));
    ASSERT_TRUE(same) << "after " << k << " keys the pane shows\n"
                      << show(got) << "where the headless run shows\n"
                      << show(want.lines);
    if (k < steps.size()) {
      EXPECT_EQ(pane.display("#{alternate_on}"), "1");
      if (k == 0 || steps[k - 1].still) {
        EXPECT_EQ(colour_difference(pane.capture(true), want.page), "") << "after " << k << " keys";
      }
    }
  }
  ASSERT_TRUE(pane.wait_exit()) << "the program did not end";
  EXPECT_EQ(pane.exit_status(), expected_exit);
  // The final screen stays in the normal screen, the terminal as it was.
  EXPECT_EQ(pane.display("#{alternate_on}"), "0");
  EXPECT_EQ(pane.display("#{keypad_flag}"), "0");
  EXPECT_EQ(pane.display("#{wrap_flag}"), "1");
  EXPECT_EQ(pane.display("#{cursor_flag}"), "1");
  // Nothing the start asked became the pane's title (tmux takes an APC,
  // such as kitty's graphics query, for one).
  EXPECT_EQ(pane.display("#{pane_title}"), host_name());
}

#define SKIP_WITHOUT_TMUX() \
  if (!tmux_test::have_tmux()) GTEST_SKIP() << "tmux is needed (Debian package tmux)"

TEST(TerminalTmux, DemoKeysScreensAndRestore) {
  SKIP_WITHOUT_TMUX();
  const std::vector<Step> steps = {
      {"", "Up", "<Up>"},       {"", "KP-", "<KP->"}, {"", "KP+", "<KP+>"},
      {"-", "", "\"-\""},       {"+", "", "\"+\""},   {"", "Home", "<Home>"},
      {"", "End", "<End>"},     {"", "DC", "<Del>"},  {"", "M-d", "<Alt-D>"},
      {"", "Enter", "<Enter>"}, {"A", "", "\"A\""},   {"", "BSpace", "<Backspace>"},
      {"", "Escape", "<Esc>"},
  };
  testkit::TempDir tmux_dir, headless_dir;
  drive("hostdemo", "--log=keys.log", steps, tmux_dir, headless_dir, 0);
  EXPECT_EQ(read_file(tmux_dir.path() / "keys.log"), read_file(headless_dir.path() / "keys.log"));
}

// A field typed and ended with Enter.
Step field(const std::string& text) {
  return {text, "Enter", "\"" + text + "\" <Enter>"};
}

TEST(TerminalTmux, MemberApplicationMatchesTheHeadlessRun) {
  SKIP_WITHOUT_TMUX();
  if (!fs::exists(bin_dir / "memberapp")) GTEST_SKIP() << "memberapp is not built";
  std::vector<Step> steps = {
      {"p", "", "\"p\"", false},  // no sound; "HIT TO MOVE ON!" shimmers
      {"", "Enter", "<Enter>"},   // the menu
      {"", "Up", "<Up>"},         // its first position
  };
  // The form, in the order it asks; one name typed as UTF-8 that CP437 has.
  for (const char* answer :
       {"Zed", "42", "Zoë Example", "ZE", "12345", "Springfield", "1 Main St", "555-0100",
        "555-0101", "none", "old group", "art", "ansi", "The Board", "555-0102", "none", "14400"})
    steps.push_back(field(answer));
  for (const char* answer : {"r1", "r2", "r3", "r4"}) steps.push_back(field(answer));
  for (int n = 1; n <= 9; ++n) steps.push_back(field("x" + std::to_string(n)));
  steps.back().still = false;                 // the hand-off screen's prompt shimmers
  steps.push_back({"", "Enter", "<Enter>"});  // the hand-off screen
  steps.push_back({"", "Escape", "<Esc>"});   // leave the menu; the credits end the run
  testkit::TempDir tmux_dir, headless_dir;
  drive("memberapp", "", steps, tmux_dir, headless_dir, 1);
  const std::string file = read_file(tmux_dir.path() / "ZE!QOR.app");
  EXPECT_FALSE(file.empty()) << "no application file";
  EXPECT_EQ(file, read_file(headless_dir.path() / "ZE!QOR.app"));
  EXPECT_NE(file.find("Zo\x89 Example"), std::string::npos) << "ë reached the file as CP437";
}

// Keys typed while the program is still loading are typed ahead: the intro
// ends its show on one as on a key in the BIOS queue before its hook, and
// the member program takes one at its first prompt.
TEST(TerminalTmux, KeysTypedBeforeTheStartReachTheProgram) {
  SKIP_WITHOUT_TMUX();
  struct Case {
    const char* program;
    const char* typed;
    bool ends;  // the typed key alone ends the run with code 0
  };
  for (const Case c : {Case{"intro", "a", true}, Case{"memberapp", "p", false}}) {
    if (!fs::exists(bin_dir / c.program)) GTEST_SKIP() << c.program << " is not built";
    testkit::TempDir tmux_dir, headless_dir;
    int code = -1;
    const std::vector<Step> steps = {{c.typed, "", "\"" + std::string(c.typed) + "\""}};
    const Expected want = headless(c.program, "", steps, 1, headless_dir.path(), &code);
    ASSERT_EQ(want.lines.size(), 25u) << c.program;
    // The key goes in while the shell still sleeps, before the program runs.
    TmuxPane pane("sleep 1; '" + (bin_dir / c.program).string() + "' --video=terminal --audio=none",
                  tmux_dir.path());
    pane.send({c.typed}, true);
    if (c.ends) {
      ASSERT_TRUE(pane.wait_exit(std::chrono::seconds(30))) << c.program;
    }
    std::vector<std::string> got;
    const bool same = pane.wait_for(
        [&](const std::vector<std::string>& lines) {
          got = lines;
          return lines == want.lines;
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(same) << c.program << " shows\n"
                      << show(got) << "where the headless run shows\n"
                      << show(want.lines);
    if (c.ends) {
      EXPECT_EQ(pane.exit_status(), 0) << c.program;
    }
  }
}

// The program the pane's shell runs (its only child).
pid_t program_pid(TmuxPane& pane) {
  const std::string shell_pid = pane.display("#{pane_pid}");
  std::ifstream children("/proc/" + shell_pid + "/task/" + shell_pid + "/children");
  pid_t pid = 0;
  children >> pid;
  return pid;
}

TEST(TerminalTmux, EveryWayOutRestoresTheTerminal) {
  SKIP_WITHOUT_TMUX();
  struct Case {
    const char* name;
    const char* mode;
    int signal;         // sent to the program, or 0
    const char* key;    // sent through the terminal, or nullptr
    int expected_exit;  // as the shell reports it
  };
  const Case cases[] = {
      {"Esc, the normal end", "text", 0, "Escape", 0},
      {"Ctrl+C", "text", 0, "C-c", 255},
      {"SIGTERM", "text", SIGTERM, nullptr, 255},
      {"SIGHUP", "text", SIGHUP, nullptr, 255},
      {"SIGINT", "text", SIGINT, nullptr, 255},
      {"a crash", "crash", 0, nullptr, 128 + SIGSEGV},
  };
  for (const Case& c : cases) {
    testkit::TempDir dir;
    TmuxPane pane("stty -g > before; '" + (bin_dir / "hostdemo").string() +
                      "' --video=terminal --audio=none --mode=" + c.mode +
                      "; s=$?; stty -g > after; (exit $s)",
                  dir.path());
    ASSERT_TRUE(pane.wait_for([](const std::vector<std::string>& lines) {
      return lines.size() > 22 && lines[22].find("Press keys") != std::string::npos;
    })) << c.name;
    if (c.key) pane.send({c.key});
    if (c.signal) {
      const pid_t pid = program_pid(pane);
      ASSERT_GT(pid, 0) << c.name;
      kill(pid, c.signal);
    }
    ASSERT_TRUE(pane.wait_exit()) << c.name;
    EXPECT_EQ(pane.exit_status(), c.expected_exit) << c.name;
    EXPECT_EQ(read_file(dir.path() / "before"), read_file(dir.path() / "after")) << c.name;
    EXPECT_EQ(pane.display("#{alternate_on}"), "0") << c.name;
    EXPECT_EQ(pane.display("#{keypad_flag}"), "0") << c.name;
    EXPECT_EQ(pane.display("#{wrap_flag}"), "1") << c.name;
    EXPECT_EQ(pane.display("#{cursor_flag}"), "1") << c.name;
    EXPECT_EQ(pane.display("#{pane_title}"), host_name()) << c.name;
  }
}

}  // namespace
