// Signals at random moments of a terminal-host run, in a tmux pane of
// 80 x 25: SIGINT, SIGTERM and SIGHUP each end the program as Ctrl+Break
// does (exit code 255), and afterwards the terminal's settings (stty -g)
// are what they were before the program started.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "process.h"
#include "programs.h"

namespace systest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

bool have_tmux() {
  return std::system("command -v tmux >/dev/null 2>&1") == 0;
}

// Waits until `path` holds text, up to `limit`.
std::string wait_for_file(const fs::path& path, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    const std::string s = trimmed(read_file(path));
    if (!s.empty()) return s;
    std::this_thread::sleep_for(10ms);
  }
  return {};
}

// A tmux server of its own, one pane of 80 x 25 running a shell command.
class Pane {
 public:
  Pane(const std::string& command) : socket_("bbs-signal-" + std::to_string(getpid())) {
    const std::string cmd = "tmux -L " + socket_ + " -f /dev/null new-session -d -x 80 -y 25 " +
                            quoted(command) + " >/dev/null 2>&1";
    started_ = std::system(cmd.c_str()) == 0;
  }
  ~Pane() { std::system(("tmux -L " + socket_ + " kill-server >/dev/null 2>&1").c_str()); }
  bool started() const { return started_; }
  void send_keys(const std::string& keys) {
    std::system(("tmux -L " + socket_ + " send-keys " + keys + " >/dev/null 2>&1").c_str());
  }
  static std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
  }

 private:
  std::string socket_;
  bool started_ = false;
};

struct Signal {
  int number;
  const char* name;
};

TEST(TerminalSignals, EverySignalRestoresTheTerminalSettings) {
  if (!have_tmux()) GTEST_SKIP() << "tmux cannot run here";
  const auto all = programs();
  const auto member =
      std::find_if(all.begin(), all.end(), [](const Program& p) { return p.name == "memberapp"; });
  if (member == all.end()) GTEST_SKIP() << "memberapp is not built";

  std::mt19937 random(20261222);  // the same moments on every run
  std::uniform_int_distribution<int> moment_ms(0, 2500);
  const Signal signals[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};
  for (const Signal& sig : signals) {
    for (int round = 0; round < 3; ++round) {
      const int at_ms = round == 0 ? 5 : moment_ms(random);  // the first at start-up
      const bool in_show = round == 2;  // past the device choice: the tune, the show
      SCOPED_TRACE(std::string(sig.name) + " at " + std::to_string(at_ms) + " ms" +
                   (in_show ? " into the show" : " at the device prompt"));
      ScratchDir dir;
      const fs::path d = dir.path();
      const std::string script =
          "cd " + Pane::quoted(d.string()) + " && stty -g > before && echo $$ > shell && " +
          Pane::quoted(member->binary) +
          " --video=terminal --audio=none 2> err; echo $? > code; stty -g > after";
      Pane pane("sh -c " + Pane::quoted(script));
      ASSERT_TRUE(pane.started());
      const std::string shell = wait_for_file(d / "shell", 5000ms);
      ASSERT_FALSE(shell.empty());
      // The program is the shell's child.
      std::string child;
      const auto until = std::chrono::steady_clock::now() + 5s;
      while (child.empty() && std::chrono::steady_clock::now() < until) {
        child = trimmed(read_file("/proc/" + shell + "/task/" + shell + "/children"));
        if (child.empty()) std::this_thread::sleep_for(1ms);
      }
      ASSERT_FALSE(child.empty());
      if (in_show) {
        std::this_thread::sleep_for(300ms);
        pane.send_keys("a");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(at_ms));
      ASSERT_EQ(kill(std::stoi(child), sig.number), 0);

      const std::string code = wait_for_file(d / "code", 10000ms);
      ASSERT_FALSE(code.empty()) << "the program did not end";
      wait_for_file(d / "after", 2000ms);
      EXPECT_EQ(read_file(d / "after"), read_file(d / "before"));
      // Before its handlers are in place a signal ends the process outright
      // (the shell says 128 + the signal); after, the run ends as Ctrl+Break.
      if (at_ms >= 300 || in_show)
        EXPECT_EQ(code, "255") << read_file(d / "err");
      else
        EXPECT_TRUE(code == "255" || code == std::to_string(128 + sig.number)) << code;
    }
  }
}

// A run-time error in the terminal host (the file's write fails, as on a
// full disk, past a file-size limit) leaves the terminal as it found it,
// like any other way out.
TEST(TerminalSignals, RunTimeErrorRestoresTheTerminalSettings) {
  if (!have_tmux()) GTEST_SKIP() << "tmux cannot run here";
  for (const Program& program : programs()) {
    SCOPED_TRACE(program.name);
    ScratchDir dir;
    const fs::path d = dir.path();
    write_file(d / "keys", program.keys(1));
    const std::string script = "cd " + Pane::quoted(d.string()) + " && stty -g > before && (" +
                               "trap '' XFSZ; ulimit -f 1; exec " + Pane::quoted(program.binary) +
                               " --video=terminal --audio=none --clock=virtual --keys=keys) 2> err;"
                               " echo $? > code; stty -g > after";
    Pane pane("sh -c " + Pane::quoted(script));
    ASSERT_TRUE(pane.started());
    const std::string code = wait_for_file(d / "code", 20000ms);
    wait_for_file(d / "after", 2000ms);
    EXPECT_EQ(code, "101") << read_file(d / "err");
    EXPECT_NE(read_file(d / "err").find("runtime error 101"), std::string::npos)
        << read_file(d / "err");
    EXPECT_EQ(read_file(d / "after"), read_file(d / "before"));
  }
}

}  // namespace
}  // namespace systest
