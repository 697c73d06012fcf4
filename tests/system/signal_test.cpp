// Signals at random moments of a terminal-host run, in a tmux pane of
// 80 x 25: SIGINT, SIGTERM, SIGHUP and the other signals that would end the
// process each end the program as Ctrl+Break does (exit code 255), SIGPIPE
// and SIGXFSZ are ignored, and afterwards the terminal's settings (stty -g)
// are what they were before the program started.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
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
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "door_caller.h"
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

// A program on a pty of 80 x 25 with its standard error in `err`, as the
// terminal host or as a door; the pty's settings before it started, and
// what it wrote drained as it comes (a pty nobody reads would hold it).
class PtyRun {
 public:
  PtyRun(const fs::path& dir, const std::vector<std::string>& argv) {
    struct winsize size {};
    size.ws_row = 25;
    size.ws_col = 80;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    tcgetattr(slave_, &before_);
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      ioctl(slave_, TIOCSCTTY, 0);
      const int err_fd = open((dir / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(slave_, 0), dup2(slave_, 1), dup2(err_fd, 2);
      close(master_);
      if (chdir(dir.c_str()) != 0) _exit(126);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
  }
  ~PtyRun() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }
  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  void drain_for(std::chrono::milliseconds time) {
    const auto until = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < until) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 10) <= 0) continue;
      char buf[4096];
      if (read(master_, buf, sizeof buf) <= 0) std::this_thread::sleep_for(10ms);
    }
  }
  // Waits (draining what it writes, unless told not to) until the program
  // stops or ends, at most 10 s; its wait status.
  std::optional<int> wait_status(bool stop_too, bool drain = true) {
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < until) {
      int status = 0;
      const pid_t got = waitpid(pid_, &status, WNOHANG | (stop_too ? WUNTRACED : 0));
      if (got == pid_) {
        ended_ = !WIFSTOPPED(status);
        return status;
      }
      if (drain)
        drain_for(10ms);
      else
        std::this_thread::sleep_for(10ms);
    }
    return std::nullopt;
  }

  // The pty's settings now against those before the program.
  bool as_before() const {
    struct termios now {};
    tcgetattr(slave_, &now);
    return now.c_iflag == before_.c_iflag && now.c_oflag == before_.c_oflag &&
           now.c_lflag == before_.c_lflag && now.c_cflag == before_.c_cflag &&
           std::memcmp(now.c_cc, before_.c_cc, sizeof now.c_cc) == 0;
  }
  bool raw() const {
    struct termios now {};
    tcgetattr(slave_, &now);
    return !(now.c_lflag & (ICANON | ECHO));
  }

 private:
  int master_ = -1, slave_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;
  struct termios before_ {};
};

// A terminal that stops reading (a pty nobody drains) holds no write for
// ever: one SIGTERM ends the run with 255 and the settings come back.
TEST(TerminalSignals, OneSignalEndsARunWhoseTerminalStoppedReading) {
  const std::string intro = std::string(BBS_BIN_DIR) + "/intro";
  if (!fs::exists(intro)) GTEST_SKIP() << "intro is not built";
  ScratchDir dir;
  PtyRun run(dir.path(), {intro, "--video=terminal", "--audio=none"});
  ASSERT_TRUE(run.started());
  // The show draws far more than the pty holds: its writes are stuck.
  std::this_thread::sleep_for(2s);
  ASSERT_EQ(kill(run.pid(), SIGTERM), 0);
  const std::optional<int> status = run.wait_status(false, false);
  ASSERT_TRUE(status) << "one SIGTERM did not end the run";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 255) << read_file(dir.path() / "err");
  EXPECT_TRUE(run.as_before());
}

// The terminal host and the door on a pty give the terminal back on every
// way out, as the signals' policy says: a stop from outside (raw again at
// the continue, then one SIGTERM ends the run), a crash, a second ending
// signal (the process ends at once, by that signal), a single ending signal.
TEST(TerminalSignals, TheTerminalAndTheDoorGiveThePtyBackOnEveryWayOut) {
  const Program* member = memberapp();
  if (!member) GTEST_SKIP() << "memberapp is not built";
  struct Host {
    const char* name;
    std::vector<std::string> argv;
  };
  const Host hosts[] = {
      {"the terminal host", {member->binary, "--video=terminal", "--audio=none"}},
      {"a door", {member->binary, "--door=DOOR.SYS"}},
  };
  const int rt = SIGRTMIN + 2;  // queued: both of two reach the program
  struct Way {
    const char* name;
    bool stop_first;        // stopped from outside and continued, first
    std::vector<int> sent;  // then these signals
    int exit_code;          // as it ends, or -1: by the signal
    int by_signal;
  };
  const Way ways[] = {{"a stop and a continue, then SIGTERM", true, {SIGTERM}, 255, 0},
                      {"a crash", false, {SIGSEGV}, -1, SIGSEGV},
                      {"two ending signals", false, {rt, rt}, -1, rt},
                      {"one ending signal", false, {SIGTERM}, 255, 0}};
  for (const Host& host : hosts) {
    for (const Way& way : ways) {
      SCOPED_TRACE(std::string(host.name) + ", " + way.name);
      ScratchDir dir;
      write_file(dir.path() / "DOOR.SYS", door_sys(25));
      PtyRun run(dir.path(), host.argv);
      ASSERT_TRUE(run.started());
      run.drain_for(1500ms);  // at the device prompt, the terminal raw
      ASSERT_TRUE(run.raw());
      if (way.stop_first) {
        kill(run.pid(), SIGTSTP);
        const std::optional<int> stopped = run.wait_status(true);
        ASSERT_TRUE(stopped && WIFSTOPPED(*stopped));
        EXPECT_TRUE(run.as_before()) << "while stopped";
        kill(run.pid(), SIGCONT);
        run.drain_for(300ms);
        EXPECT_TRUE(run.raw()) << "after the continue";
      }
      for (int sig : way.sent) kill(run.pid(), sig);
      const std::optional<int> status = run.wait_status(false);
      ASSERT_TRUE(status) << "the program did not end";
      if (way.exit_code >= 0) {
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == way.exit_code)
            << read_file(dir.path() / "err");
      } else {
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == way.by_signal) << *status;
      }
      EXPECT_TRUE(run.as_before());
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
