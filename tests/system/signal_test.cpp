// Signals at random moments of a terminal-host run, in a tmux pane of
// 80 x 25: SIGINT, SIGTERM, SIGHUP and the other signals that would end the
// process each end the program as Ctrl+Break does (exit code 255), SIGPIPE
// and SIGXFSZ are ignored, and afterwards the terminal's settings (stty -g)
// are what they were before the program started.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "process.h"
#include "programs.h"
#include "tmux_pane.h"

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
  explicit Pane(const std::string& command, int columns = 80, int rows = 25)
      : socket_("bbs-signal-" + std::to_string(getpid())) {
    const std::string cmd = "tmux -L " + socket_ + " -f /dev/null new-session -d -x " +
                            std::to_string(columns) + " -y " + std::to_string(rows) + " " +
                            quoted(command) + " >/dev/null 2>&1";
    started_ = std::system(cmd.c_str()) == 0;
    if (started_) {
      socket_path_ = tmux_test::shell("tmux -L " + socket_ + " display -p '#{socket_path}'");
      while (!socket_path_.empty() && socket_path_.back() == '\n') socket_path_.pop_back();
    }
  }
  ~Pane() {
    std::system(("tmux -L " + socket_ + " kill-server >/dev/null 2>&1").c_str());
    std::error_code ignored;  // the server leaves its socket behind
    if (!socket_path_.empty()) std::filesystem::remove(socket_path_, ignored);
  }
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
  std::string socket_, socket_path_;
  bool started_ = false;
};

struct Signal {
  int number;
  const char* name;
  bool ends = true;  // false: ignored, the run goes on
};

// The program's pid: the child of the shell whose pid is in `shell_file`.
std::string child_of_shell(const fs::path& shell_file) {
  const std::string shell = wait_for_file(shell_file, 5000ms);
  if (shell.empty()) return {};
  std::string child;
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (child.empty() && std::chrono::steady_clock::now() < until) {
    child = trimmed(read_file("/proc/" + shell + "/task/" + shell + "/children"));
    if (child.empty()) std::this_thread::sleep_for(1ms);
  }
  return child;
}

const Program* memberapp() {
  static const auto all = programs();
  const auto it =
      std::find_if(all.begin(), all.end(), [](const Program& p) { return p.name == "memberapp"; });
  return it == all.end() ? nullptr : &*it;
}

// A shell script that runs `binary` on the terminal host in `dir`, keeping
// the terminal's settings before and after, the shell's pid, the program's
// standard error and its exit code in files there.
std::string terminal_run_script(const fs::path& dir, const std::string& binary) {
  return "cd " + Pane::quoted(dir.string()) + " && stty -g > before && echo $$ > shell && " +
         Pane::quoted(binary) +
         " --video=terminal --audio=none 2> err; echo $? > code; stty -g > after";
}

TEST(TerminalSignals, EverySignalRestoresTheTerminalSettings) {
  if (!have_tmux()) GTEST_SKIP() << "tmux cannot run here";
  const Program* member = memberapp();
  if (!member) GTEST_SKIP() << "memberapp is not built";

  std::mt19937 random(20261222);  // the same moments on every run
  std::uniform_int_distribution<int> moment_ms(0, 2500);
  const Signal signals[] = {
      {SIGINT, "SIGINT"},          {SIGTERM, "SIGTERM"},       {SIGHUP, "SIGHUP"},
      {SIGUSR1, "SIGUSR1"},        {SIGUSR2, "SIGUSR2"},       {SIGALRM, "SIGALRM"},
      {SIGVTALRM, "SIGVTALRM"},    {SIGPROF, "SIGPROF"},       {SIGRTMIN + 2, "SIGRTMIN+2"},
      {SIGPIPE, "SIGPIPE", false}, {SIGXFSZ, "SIGXFSZ", false}};
  for (const Signal& sig : signals) {
    for (int round = 0; round < 3; ++round) {
      const int at_ms = round == 0 ? 5 : moment_ms(random);  // the first at start-up
      const bool in_show = round == 2;  // past the device choice: the tune, the show
      SCOPED_TRACE(std::string(sig.name) + " at " + std::to_string(at_ms) + " ms" +
                   (in_show ? " into the show" : " at the device prompt"));
      ScratchDir dir;
      const fs::path d = dir.path();
      Pane pane("sh -c " + Pane::quoted(terminal_run_script(d, member->binary)));
      ASSERT_TRUE(pane.started());
      const std::string child = child_of_shell(d / "shell");
      ASSERT_FALSE(child.empty());
      if (in_show) {
        std::this_thread::sleep_for(300ms);
        pane.send_keys("a");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(at_ms));
      ASSERT_EQ(kill(std::stoi(child), sig.number), 0);
      if (!sig.ends) {
        // Still running a while later (unless it came before the handlers),
        // then ended by SIGTERM.
        std::this_thread::sleep_for(300ms);
        EXPECT_TRUE(read_file(d / "code").empty() || at_ms < 300) << "ended by " << sig.name;
        kill(std::stoi(child), SIGTERM);
      }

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

// While the page waits for a larger terminal, a signal ends the run at once,
// as everywhere else, and the terminal's settings come back.
TEST(TerminalSignals, SignalsEndTheHoldOfATerminalTooSmall) {
  if (!have_tmux()) GTEST_SKIP() << "tmux cannot run here";
  const Program* member = memberapp();
  if (!member) GTEST_SKIP() << "memberapp is not built";
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    ScratchDir dir;
    const fs::path d = dir.path();
    Pane pane("sh -c " + Pane::quoted(terminal_run_script(d, member->binary)), 60, 20);
    ASSERT_TRUE(pane.started());
    const std::string child = child_of_shell(d / "shell");
    ASSERT_FALSE(child.empty());
    std::this_thread::sleep_for(800ms);  // the hold's message is up
    ASSERT_TRUE(read_file(d / "code").empty());
    ASSERT_EQ(kill(std::stoi(child), sig), 0);
    const std::string code = wait_for_file(d / "code", 5000ms);
    EXPECT_EQ(code, "255") << read_file(d / "err");
    wait_for_file(d / "after", 2000ms);
    EXPECT_EQ(read_file(d / "after"), read_file(d / "before"));
  }
}

// A terminal that stops reading (a pty nobody drains) holds no write for
// ever: one SIGTERM ends the run with 255 and the settings come back.
TEST(TerminalSignals, OneSignalEndsARunWhoseTerminalStoppedReading) {
  const std::string intro = std::string(BBS_BIN_DIR) + "/intro";
  if (!fs::exists(intro)) GTEST_SKIP() << "intro is not built";
  int master = -1, slave = -1;
  struct winsize size {};
  size.ws_row = 25;
  size.ws_col = 80;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
  struct termios before {};
  ASSERT_EQ(tcgetattr(slave, &before), 0);
  ScratchDir dir;
  const fs::path err = dir.path() / "err";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(slave, 0), dup2(slave, 1), dup2(err_fd, 2);
    close(master);
    execl(intro.c_str(), intro.c_str(), "--video=terminal", "--audio=none", nullptr);
    _exit(127);
  }
  // The show draws far more than the pty holds: its writes are stuck.
  std::this_thread::sleep_for(2s);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  int status = 0;
  pid_t got = 0;
  const auto until = std::chrono::steady_clock::now() + 10s;
  while ((got = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(10ms);
  if (got == 0) {  // the harness's guard
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "one SIGTERM did not end the run";
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 255) << read_file(err);
  struct termios after {};
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(std::memcmp(after.c_cc, before.c_cc, sizeof before.c_cc), 0);
  close(master);
  close(slave);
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
