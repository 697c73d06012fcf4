// The programs as BBS doors, end to end: a caller on a telnet socket handed
// over in DOOR32.SYS, a caller on a pty with DOOR.SYS or with a DOOR32.SYS
// that has no socket, a caller behind a BBS's telnet layer, lost
// connections and drop files that must be refused before the run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ansi_screen.h"
#include "app_scripts.h"
#include "door_caller.h"
#include "process.h"
#include "programs.h"

namespace systest {

using testkit::AnsiScreen;
namespace {

namespace fs = std::filesystem;

const std::string bin_dir = BBS_BIN_DIR;

std::string door32_sys(int fd, int baud, int minutes = 60) {
  return "2\r\n" + std::to_string(fd) + "\r\n" + std::to_string(baud) +
         "\r\nTest BBS 1.0\r\n1\r\nJane Doe\r\nCool/Cat\r\n100\r\n" + std::to_string(minutes) +
         "\r\n1\r\n7\r\n";
}

// Key-script text that types `s` (255 as <char:255>).
std::string script_text(const std::string& s) {
  // Plain characters gather in `run` and come out as one quoted string, broken at each 255: Zo,
  // 255, e gives "Zo", the char:255 key and "e". An empty run writes nothing, so a 255 at either
  // end leaves no empty quotes.
  std::string out, run;
  auto flush = [&] {
    if (!run.empty()) out += "\"" + run + "\" ";
    run.clear();
  };
  for (char c : s) {
    if (static_cast<unsigned char>(c) == 255) {
      flush();
      out += "<char:255> ";
    } else {
      run += c;
    }
  }
  flush();
  return out;
}

// memberapp's artist application, as key-script lines and as the bytes a
// caller types (Up as ESC [ A), step by step.
struct MemberSteps {
  // add() puts one entry in each list, so the same index is the same step in both: the headless
  // run takes `script`, the caller sends `typed`.
  std::vector<std::string> script, typed;
  void add(const std::string& s, const std::string& t) {
    script.push_back(s);
    typed.push_back(t);
  }
};

// Two opening steps come first, so answer i is step 2 + i; the lost connection test counts its
// steps on this. Each answer goes with its Enter as one step.
MemberSteps member_steps(const std::vector<std::string>& answers) {
  MemberSteps m;
  m.add("\"a\" <Enter>", "a\r");
  m.add("<Up>", "\x1b[A");
  for (const std::string& a : answers) m.add(script_text(a) + "<Enter>", a + "\r");
  return m;
}

struct Headless {
  ProcessResult result;
  std::string file;
  std::string page;  // the final text page, 4000 bytes
};

// Nothing is asserted here, so the test must check the exit code or the file itself. The program
// writes `file_name` straight into its working folder here, whereas a door run puts it in a run
// folder beneath.
Headless headless_run(const std::string& program, const std::vector<std::string>& script,
                      const std::string& file_name) {
  ScratchDir dir;
  std::string keys;
  for (const std::string& s : script) keys += s + "\n";
  write_file(dir.path() / "run.keys", keys);
  Headless h;
  ProcessSpec spec;
  spec.argv = {bin_dir + "/" + program, "--video=none", "--keys=run.keys", "--snapshot=end.bin"};
  spec.dir = dir.path();
  h.result = run_process(spec);
  h.file = read_file(dir.path() / file_name);
  h.page = read_file(dir.path() / "end.bin");
  return h;
}

// The one run folder a door run made in `dir`, or an empty path.
fs::path run_folder(const fs::path& dir) {
  // With several subfolders the last one listed wins, and the listing has no set order, so each
  // door run needs a fresh directory.
  fs::path found;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_directory()) found = e.path();
  return found;
}

// Every cell of the caller's screen against the PC's page, but the bottom
// right one (never written: it would scroll a BBS terminal).
void expect_same_page(const AnsiScreen& screen, const std::string& page, int first_row = 0) {
  ASSERT_EQ(page.size(), 4000u);
  int differ = 0;
  for (int y = 0; y < screen.rows(); ++y) {
    for (int x = 0; x < 80; ++x) {
      if (x == 79 && y == screen.rows() - 1) continue;
      // Two bytes a cell, character then attribute. With first_row 1 the screen's top left cell is
      // compared with byte 160, the start of the page's second row, and row 23 with the page's
      // last row.
      const std::size_t at = static_cast<std::size_t>((y + first_row) * 80 + x) * 2;
      const auto ch = static_cast<std::uint8_t>(page[at]);
      const auto attr = static_cast<std::uint8_t>(page[at + 1]);
      // A blank shows only its background, a full block that does not
      // blink only its foreground.
      const bool blank = ch == ' ' || ch == 0 || ch == 255;
      const bool block = ch == 0xDB && !(attr & 0x80);
      // The mask keeps the attribute bits that can be seen. A space of attribute 0x1F matches one
      // shown as 0x17, since both give 0x10 under 0x70; a letter has to match in all eight bits.
      const std::uint8_t seen = blank ? 0x70 : block ? 0x0F : 0xFF;
      const bool same =
          screen.ch(x, y) == (blank ? ' ' : ch) && (screen.attr(x, y) & seen) == (attr & seen);
      // Every wrong cell is counted but only the first five are printed, so a shifted screen does
      // not flood the report.
      if (!same && differ++ < 5)
        ADD_FAILURE() << "cell " << x + 1 << "," << y + 1 << ": caller sees "
                      << int(screen.ch(x, y)) << "/" << std::hex << int(screen.attr(x, y))
                      << ", the PC shows " << std::dec << int(ch) << "/" << std::hex << int(attr);
    }
  }
  EXPECT_EQ(differ, 0);
}

TEST(Door, TelnetCallerTypesAWholeApplication) {
  std::vector<std::string> answers = member_answers(0);
  // The literal is in two pieces because a hex escape takes all the hex digits after it, and the e
  // would be read as part of it.
  answers[0] =
      "Zo\xff"
      "e";  // a 255 in an answer: IAC IAC on the wire
  const MemberSteps steps = member_steps(answers);
  const std::string file_name = answers[3] + "!QOR.app";

  // The file of the whole run and the PC's page at its end.
  std::vector<std::string> whole = steps.script;
  whole.push_back("<Enter>");
  whole.push_back("<Esc>");
  const Headless full = headless_run("memberapp", whole, file_name);
  ASSERT_EQ(full.result.exit_code, 0) << full.result.err;
  ASSERT_FALSE(full.file.empty());

  ScratchDir dir;
  TelnetCaller caller(80, 25);
  write_file(dir.path() / "DOOR32.SYS", door32_sys(caller.door_fd(), 115200));
  ProcessSpec spec;
  spec.argv = {bin_dir + "/memberapp", "--door=DOOR32.SYS", "--door-dir=."};
  spec.dir = dir.path();
  // Runs once the door has been started with the socket. The test's own copy must be closed, or
  // the connection would stay open after the door ends and closed() could not tell.
  spec.started = [&](int) {
    caller.close_door_fd();
    caller.negotiate();
    caller.read_for(3000, 300);
    for (const std::string& t : steps.typed) {
      caller.type(t);
      caller.read_for(10000, 300);
    }
    caller.type("\r");
    caller.read_for(10000, 300);
    caller.type("\x1b");
    caller.read_for(30000);
  };
  const ProcessResult r = run_process(spec);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(caller.closed()) << r.wall_s << " s; " << read_file(dir.path() / "door.log");

  // In telnet's numbers 251 is WILL and 253 is DO: the door must offer echo (1), suppress go-ahead
  // (3) and binary (0), and ask for binary and the window size (31).
  for (std::pair<int, int> c : {std::pair{251, 1}, {251, 3}, {251, 0}, {253, 0}, {253, 31}})
    EXPECT_TRUE(caller.commands().count(c)) << c.first << " " << c.second;
  const fs::path folder = run_folder(dir.path());
  ASSERT_FALSE(folder.empty());
  EXPECT_NE(folder.filename().string().find("-n7-Cool_Cat"), std::string::npos) << folder;
  EXPECT_EQ(read_file(folder / file_name), full.file);
  // One entry means that no .partial or other file was left beside the finished one.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

  expect_same_page(caller.screen(), full.page);
  EXPECT_EQ(caller.screen().scrolls(), 0);
  // The message is built only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(caller.screen().unknown().empty()) << caller.screen().unknown().front();
  const std::string log = read_file(dir.path() / "door.log");
  EXPECT_NE(log.find("node 7 \"Cool/Cat\" wrote " + folder.filename().string() + "/" + file_name),
            std::string::npos)
      << log;
}

// The caller's connection goes in the middle of an application: the run
// ends at once (255), and a file left open is kept only as NAME.partial.
TEST(Door, LostConnectionEndsTheRunAndKeepsNoCompleteFile) {
  const std::vector<std::string> answers = member_answers(1);
  const std::string file_name = answers[3] + "!QOR.app";
  struct Case {
    const char* name;
    std::size_t steps;  // typed before the end
    bool signal;        // SIGHUP instead of hanging up
    std::vector<std::string> files;
  };
  // Eight steps are the 2 opening ones and 6 answers, with no file yet; 26 are those 2 and 24
  // answers, with the file begun but unfinished. The last case sends only the signal and leaves
  // the line up, so each kind of loss is tried by itself.
  const Case cases[] = {
      {"mid-form", 8, false, {}},
      {"mid-references", 2 + 21 + 3, false, {file_name + ".partial"}},
      {"SIGHUP mid-form", 8, true, {}},
  };
  const MemberSteps steps = member_steps(answers);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    TelnetCaller caller(80, 25);
    write_file(dir.path() / "DOOR32.SYS", door32_sys(caller.door_fd(), 0));
    ProcessSpec spec;
    spec.argv = {bin_dir + "/memberapp", "--door=DOOR32.SYS"};
    spec.dir = dir.path();
    std::chrono::steady_clock::time_point lost;
    spec.started = [&](int pid) {
      caller.close_door_fd();
      caller.negotiate();
      caller.read_for(3000, 300);
      for (std::size_t i = 0; i < c.steps; ++i) {
        caller.type(steps.typed[i]);
        caller.read_for(10000, 300);
      }
      // Taken before the loss, so end_s covers all the time the door needs to notice it and
      // finish.
      lost = std::chrono::steady_clock::now();
      if (c.signal) {
        kill(pid, SIGHUP);
      } else {
        caller.hang_up();
      }
    };
    const ProcessResult r = run_process(spec);
    const double end_s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - lost).count();
    EXPECT_EQ(r.exit_code, 255) << r.err;
    EXPECT_LT(end_s, 5.0);  // not left running to its next key wait
    std::vector<std::string> files;
    if (const fs::path folder = run_folder(dir.path()); !folder.empty())
      for (const auto& e : fs::directory_iterator(folder)) files.push_back(e.path().filename());
    EXPECT_EQ(files, c.files);
    const std::string log = read_file(dir.path() / "door.log");
    EXPECT_NE(log.find("(connection lost"), std::string::npos) << log;
  }
}

// A drop file that cannot be trusted: exit code 2 with the reason in one
// line on standard error, in door.log and, where the line to the caller
// can be told (a socket the file names), in one sentence to the caller;
// nothing else is sent.
TEST(Door, RefusedDropFileIsExplainedToSysopAndCaller) {
  struct Case {
    const char* name;
    std::string text;  // %FD% stands for the caller's socket
  };
  const std::string good = door32_sys(0, 2400);
  auto with_line = [&](int n, const std::string& value) {
    std::string s = "2\r\n%FD%\r\n" + good.substr(good.find("\r\n", 3) + 2);
    std::size_t at = 0;
    for (int i = 1; i < n; ++i) at = s.find("\r\n", at) + 2;
    return s.substr(0, at) + value + s.substr(s.find("\r\n", at));
  };
  const Case cases[] = {
      {"empty", ""},
      {"not a drop file", "hello\r\n"},
      {"too few lines", "2\r\n%FD%\r\n2400\r\n"},
      {"handle not a socket", with_line(2, "0")},
      {"handle not open", with_line(2, "999")},
      {"absurd baud", with_line(3, "99999999999")},
      {"name too long", with_line(7, std::string(200, 'x'))},
      {"control character in a name", with_line(6, "Jane\x1b[2JDoe")},
      {"no minutes", with_line(9, "0")},
      {"plain terminal", with_line(10, "0")},
      {"node not a number", with_line(11, "7x")},
      {"DOOR.SYS without graphics",
       [] {
         std::string s = door_sys(24);
         return s.replace(s.find("GR"), 2, "NG");
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    TelnetCaller caller(80, 25);
    std::string text = c.text;
    if (auto at = text.find("%FD%"); at != std::string::npos)
      text.replace(at, 4, std::to_string(caller.door_fd()));
    write_file(dir.path() / "DOOR32.SYS", text);
    ProcessSpec spec;
    spec.argv = {bin_dir + "/memberapp", "--door=DOOR32.SYS"};
    spec.dir = dir.path();
    spec.started = [&](int) { caller.close_door_fd(); };
    const ProcessResult r = run_process(spec);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.out, "");
    caller.read_for(2000);
    EXPECT_TRUE(caller.closed());
    const std::string prefix = "memberapp: --door=DOOR32.SYS: ";
    ASSERT_EQ(r.err.rfind(prefix, 0), 0u) << r.err;
    const std::string why = r.err.substr(prefix.size(), r.err.size() - prefix.size() - 1);
    const bool on_line = c.text.find("%FD%") != std::string::npos;
    EXPECT_EQ(caller.received(), on_line ? "\r\nThis door cannot start: " + why + ".\r\n" : "");
    const std::string log = read_file(dir.path() / "door.log");
    EXPECT_NE(log.find("\" refused: --door=DOOR32.SYS: " + why + "\n"), std::string::npos) << log;
    EXPECT_TRUE(run_folder(dir.path()).empty());
  }
  // A drop file that is no file is named for what it is, at once.
  const std::pair<const char*, std::string> kinds[] = {
      {"directory", "it is a directory, not a drop file"},
      {"FIFO", "it is a FIFO, not a drop file"},
  };
  for (const auto& [kind, message] : kinds) {
    SCOPED_TRACE(kind);
    ScratchDir dir;
    const fs::path drop = dir.path() / "DOOR32.SYS";
    if (std::string(kind) == "FIFO") {
      ASSERT_EQ(mkfifo(drop.c_str(), 0600), 0);
    } else {
      fs::create_directory(drop);
    }
    ProcessSpec spec;
    spec.argv = {bin_dir + "/memberapp", "--door=DOOR32.SYS"};
    spec.dir = dir.path();
    const ProcessResult r = run_process(spec);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.err, "memberapp: --door=DOOR32.SYS: " + message + "\n");
  }
}

// A door on a pty of `columns` x `rows`, typed at step by step; the exit
// code (-1 for a signal).
int run_in_pty(const fs::path& dir, const std::vector<std::string>& argv, AnsiScreen& screen,
               const std::vector<std::string>& typed) {
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(screen.columns());
  ws.ws_row = static_cast<unsigned short>(screen.rows());
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  // The child leaves through _exit, so a failed start does not run the test program's exit
  // handlers or flush its buffers. execv does not search the PATH and chdir comes first, so
  // argv[0] must be a full path or one relative to `dir`.
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  // Feeds the screen until `ms` have passed or `quiet_ms` have gone by without output; 0 turns the
  // quiet limit off. Quiet time counts from the call, so a silent program ends a 300 ms wait too.
  // On Linux a read of the master fails once the program's side is closed, which gives false.
  auto read_for = [&](int ms, int quiet_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    auto last = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < end &&
           (!quiet_ms ||
            std::chrono::steady_clock::now() - last < std::chrono::milliseconds(quiet_ms))) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 10) <= 0) continue;
      char buf[4096];
      const ssize_t got = read(master, buf, sizeof buf);
      if (got <= 0) return false;
      screen.feed(std::string_view(buf, static_cast<std::size_t>(got)));
      last = std::chrono::steady_clock::now();
    }
    return true;
  };
  read_for(3000, 300);
  for (const std::string& t : typed) {
    if (write(master, t.data(), t.size()) < 0) break;
    read_for(10000, 300);
  }
  // No quiet limit here: a pause near the end must not stop the reading, and a program whose
  // output nobody takes could block before it exits and hold up waitpid().
  read_for(30000, 0);
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Kills `pid` after `limit` unless `done` is set first: a door that no
// signal ends fails its test instead of holding the suite.
std::shared_ptr<std::atomic<bool>> kill_after(int pid, std::chrono::seconds limit) {
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::thread([pid, done, limit] {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!*done && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!*done) kill(pid, SIGKILL);
  }).detach();
  return done;
}

// A flood of one option request, IAC DO TERMINAL-TYPE, for `ms`, with the
// window size changing between 24 and 25 rows now and then (each change a
// whole page for the door to send).
void flood(TelnetCaller& caller, int ms) {
  using namespace std::string_literals;
  std::string chunk;
  for (const char rows : {'\x18', '\x19'}) {
    for (int i = 0; i < 1000; ++i) chunk += "\xff\xfd\x18";
    chunk += "\xff\xfa\x1f\x00\x50\x00"s + rows + "\xff\xf0";
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    if (caller.send_now(chunk) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

int count_of(const std::string& haystack, const std::string& needle) {
  int n = 0;
  for (std::size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + 1))
    ++n;
  return n;
}

// The number in "N bytes sent" of a log line, or -1.
long bytes_sent_in(const std::string& log) {
  const std::size_t at = log.find(" bytes sent");
  if (at == std::string::npos) return -1;
  const std::size_t from = log.rfind(' ', at - 1) + 1;
  return std::stol(log.substr(from, at - from));
}

// A caller whose client floods the door with an option request and reads
// nothing: the door answers it once, and every ending signal still ends the
// run within a second, with its log line and no empty folder left.
TEST(Door, ACallerWhoFloodsAndNeverReadsCannotHoldTheDoor) {
  const std::pair<int, const char*> cases[] = {
      {SIGTERM, "(ended by a signal"},
      {SIGINT, "(ended by a signal"},
      {SIGHUP, "(connection lost"},
  };
  for (const auto& [which, reason] : cases) {
    const int sig = which;  // for the lambda below
    SCOPED_TRACE(strsignal(sig));
    ScratchDir dir;
    TelnetCaller caller(80, 25, true);
    write_file(dir.path() / "DOOR32.SYS", door32_sys(caller.door_fd(), 0));
    ProcessSpec spec;
    spec.argv = {bin_dir + "/memberapp", "--door=DOOR32.SYS", "--door-dir=."};
    spec.dir = dir.path();
    std::chrono::steady_clock::time_point signalled;
    std::shared_ptr<std::atomic<bool>> done;
    spec.started = [&](int pid) {
      done = kill_after(pid, std::chrono::seconds(20));
      caller.close_door_fd();
      flood(caller, 1500);
      signalled = std::chrono::steady_clock::now();
      kill(pid, sig);
    };
    const ProcessResult r = run_process(spec);
    *done = true;
    const double end_s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
    EXPECT_EQ(r.exit_code, 255) << r.err;
    EXPECT_LT(end_s, 1.5);
    const std::string log = read_file(dir.path() / "door.log");
    EXPECT_NE(log.find(std::string("no file ") + reason), std::string::npos) << log;
    EXPECT_TRUE(run_folder(dir.path()).empty());
    caller.read_for(3000);
    EXPECT_LE(count_of(caller.received(), "\xff\xfc\x18"), 1);
  }
}

// The caller's minutes end the run whatever the line does.
TEST(Door, TheTimeLimitEndsARunWhoseCallerNeverReads) {
  ScratchDir dir;
  TelnetCaller caller(80, 25, true);
  write_file(dir.path() / "DOOR32.SYS", door32_sys(caller.door_fd(), 0, 1));
  ProcessSpec spec;
  spec.argv = {bin_dir + "/memberapp", "--door=DOOR32.SYS", "--door-dir=."};
  spec.dir = dir.path();
  std::shared_ptr<std::atomic<bool>> done;
  spec.started = [&](int pid) {
    done = kill_after(pid, std::chrono::seconds(90));
    caller.close_door_fd();
    flood(caller, 3000);
  };
  const ProcessResult r = run_process(spec);
  *done = true;
  EXPECT_EQ(r.exit_code, 255) << r.err;
  EXPECT_LT(r.wall_s, 62.0);
  const std::string log = read_file(dir.path() / "door.log");
  EXPECT_NE(log.find("no file (time limit"), std::string::npos) << log;
}

// A door on a pty whose other end stops reading: SIGTERM and SIGHUP end it
// within a second, and the log's "bytes sent" is what the caller's end
// holds.
TEST(Door, APtyThatStopsReadingCannotHoldTheDoor) {
  const std::pair<int, const char*> cases[] = {
      {SIGTERM, "(ended by a signal"},
      {SIGHUP, "(connection lost"},
  };
  for (const auto& [sig, reason] : cases) {
    SCOPED_TRACE(strsignal(sig));
    ScratchDir dir;
    write_file(dir.path() / "DOOR.SYS", door_sys(25));
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    int master = -1;
    const std::string binary = bin_dir + "/boardapp";
    const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (chdir(dir.path().c_str()) != 0) _exit(126);
      const int err = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (err < 0) _exit(126);
      dup2(err, 2);
      execl(binary.c_str(), binary.c_str(), "--door=DOOR.SYS", "--door-dir=.", nullptr);
      _exit(127);
    }
    auto done = kill_after(pid, std::chrono::seconds(20));
    // The size changes, each a whole page to send, until the pty is full.
    for (int i = 0; i < 100; ++i) {
      ws.ws_row = static_cast<unsigned short>(24 + i % 2);
      ioctl(master, TIOCSWINSZ, &ws);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const auto signalled = std::chrono::steady_clock::now();
    kill(pid, sig);
    int status = 0;
    waitpid(pid, &status, 0);
    *done = true;
    const double end_s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 255) << status;
    EXPECT_LT(end_s, 1.5);
    // What the kernel took is what the caller's end reads now.
    std::size_t held = 0;
    for (;;) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 200) <= 0) break;
      char buf[4096];
      const ssize_t got = read(master, buf, sizeof buf);
      if (got <= 0) break;
      held += static_cast<std::size_t>(got);
    }
    close(master);
    const std::string log = read_file(dir.path() / "door.log");
    EXPECT_NE(log.find(std::string("no file ") + reason), std::string::npos) << log;
    EXPECT_EQ(bytes_sent_in(log), static_cast<long>(held)) << log;
    EXPECT_TRUE(run_folder(dir.path()).empty());
  }
}

// A door.log that is no plain file: the door neither waits on it nor writes
// through it, and the line goes to standard error instead.
TEST(Door, ALogThatIsNoPlainFileIsReportedNotWaitedOn) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& dir)> make;
    const char* why;
  };
  const Case cases[] = {
      {"FIFO", [](const fs::path& d) { mkfifo((d / "door.log").c_str(), 0600); }, "it is a FIFO"},
      {"symbolic link",
       [](const fs::path& d) {
         write_file(d / "other.txt", "kept\n");
         fs::create_symlink("other.txt", d / "door.log");
       },
       "it is a symbolic link"},
      {"directory", [](const fs::path& d) { fs::create_directory(d / "door.log"); },
       "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    c.make(dir.path());
    TelnetCaller caller(80, 25);
    write_file(dir.path() / "DOOR32.SYS", door32_sys(caller.door_fd(), 0));
    ProcessSpec spec;
    spec.argv = {bin_dir + "/memberapp", "--door=DOOR32.SYS", "--door-dir=."};
    spec.dir = dir.path();
    std::shared_ptr<std::atomic<bool>> done;
    spec.started = [&](int pid) {
      done = kill_after(pid, std::chrono::seconds(20));
      caller.close_door_fd();
      caller.negotiate();
      caller.read_for(3000, 300);
      caller.hang_up();
    };
    const ProcessResult r = run_process(spec);
    *done = true;
    EXPECT_EQ(r.exit_code, 255) << r.err;
    EXPECT_NE(r.err.find(std::string("door.log: cannot write the log line (") + c.why + "): "),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("node 7 \"Cool/Cat\" no file (connection lost"), std::string::npos)
        << r.err;
    if (fs::exists(dir.path() / "other.txt")) {
      EXPECT_EQ(read_file(dir.path() / "other.txt"), "kept\n");
    }
  }
}

// The keys of boardapp's first application and the headless run's result.
struct BoardRun {
  std::vector<std::string> typed;
  Headless full;
  std::string file_name;
};

BoardRun board_run() {
  const std::vector<Program> all = programs();
  const Program& board = all[1];
  EXPECT_EQ(board.name, "boardapp");
  std::vector<std::string> script = {"\"a\""}, typed = {"a"};
  script.push_back("<Space>");
  typed.push_back(" ");
  for (const std::string& a : board_answers(0)) {
    script.push_back(script_text(a) + "<Enter>");
    typed.push_back(a + "\r");
  }
  script.push_back("<Esc>");
  typed.push_back("\x1b");
  BoardRun b{typed, headless_run("boardapp", script, board.file_name(0)), board.file_name(0)};
  EXPECT_EQ(b.full.file, board.expected_file(0));
  return b;
}

// On a pty of 24 rows: DOOR.SYS, and DOOR32.SYS as BBSes that cannot hand
// a socket over write it (comm type 2, handle -1, the caller on standard
// input and output).
TEST(Door, PtyOf24Rows) {
  const BoardRun b = board_run();
  struct Case {
    const char* name;
    const char* file;
    std::string text;
    const char* folder;  // what the run's folder name holds
    const char* note;    // in door.log, or ""
  };
  const Case cases[] = {
      {"DOOR.SYS", "DOOR.SYS", door_sys(24), "-n4-Cool_Cat", ""},
      {"DOOR32.SYS, handle -1", "DOOR32.SYS", door32_sys(-1, 0), "-n7-Cool_Cat",
       "node 7 \"Cool/Cat\" DOOR32.SYS handle -1 is not an open socket: the caller on standard "
       "input and output\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    write_file(dir.path() / c.file, c.text);
    AnsiScreen screen(80, 24);
    const int code = run_in_pty(
        dir.path(), {bin_dir + "/boardapp", std::string("--door=") + c.file}, screen, b.typed);
    EXPECT_EQ(code, 0);
    const fs::path folder = run_folder(dir.path());
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.filename().string().find(c.folder), std::string::npos) << folder;
    EXPECT_EQ(read_file(folder / b.file_name), b.full.file);
    // 24 rows show the page's rows 2 to 25.
    expect_same_page(screen, b.full.page, 1);
    EXPECT_EQ(screen.scrolls(), 0);
    const std::string log = read_file(dir.path() / "door.log");
    EXPECT_NE(log.find(c.note), std::string::npos) << log;
    EXPECT_NE(log.find("wrote " + folder.filename().string()), std::string::npos) << log;
  }
}

// A BBS's telnet layer between the caller and the door, as a bridge to a
// BBS's door port sees it: the door's end of a socket pair is the handle
// in DOOR32.SYS; what the door sends reaches the caller with each 255
// doubled, what the caller types reaches the door with the telnet
// commands taken out.  The window size stays with the BBS, which passes
// it on the command line.
class BbsTelnetLayer {
 public:
  explicit BbsTelnetLayer(int caller_side) : caller_side_(caller_side) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) throw std::runtime_error("socketpair");
    door_side_ = pair[0];  // inherited by the door
    bbs_side_ = pair[1];
    fcntl(bbs_side_, F_SETFD, FD_CLOEXEC);
  }
  ~BbsTelnetLayer() {
    stop();
    close(bbs_side_);
    if (door_side_ >= 0) close(door_side_);
  }
  int door_side() const { return door_side_; }
  void start() {
    close(door_side_);
    door_side_ = -1;
    thread_ = std::thread([this] { run(); });
  }
  void stop() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  void run() {
    pollfd p[2] = {{bbs_side_, POLLIN, 0}, {caller_side_, POLLIN, 0}};
    for (;;) {
      if (poll(p, 2, 100) < 0) return;
      char buf[4096];
      if (p[0].revents & (POLLIN | POLLHUP)) {
        const ssize_t n = read(bbs_side_, buf, sizeof buf);
        if (n <= 0) break;  // the door is done
        std::string out;
        for (ssize_t i = 0; i < n; ++i) {
          out += buf[i];
          if (static_cast<unsigned char>(buf[i]) == 255) out += buf[i];
        }
        if (send(caller_side_, out.data(), out.size(), MSG_NOSIGNAL) < 0) break;
      }
      if (p[1].revents & (POLLIN | POLLHUP)) {
        const ssize_t n = read(caller_side_, buf, sizeof buf);
        if (n <= 0) break;
        const std::string data = strip_telnet(std::string_view(buf, static_cast<std::size_t>(n)));
        if (!data.empty() && write(bbs_side_, data.data(), data.size()) < 0) break;
      }
    }
    shutdown(caller_side_, SHUT_RDWR);
  }
  std::string strip_telnet(std::string_view in) {
    std::string out;
    for (char ch : in) {
      const auto c = static_cast<unsigned char>(ch);
      if (skip_ > 0) {
        --skip_;
      } else if (in_sb_) {
        in_sb_ = !(after_iac_ && c == 240);
        after_iac_ = c == 255 && !after_iac_;
      } else if (after_iac_) {
        after_iac_ = false;
        if (c == 255) out += ch;
        if (c == 250) in_sb_ = true;
        if (c >= 251) skip_ = 1;
      } else if (c == 255) {
        after_iac_ = true;
      } else if (c != 0) {
        out += ch;  // CR NUL: the NUL is the telnet layer's
      }
    }
    return out;
  }

  int caller_side_, door_side_ = -1, bbs_side_ = -1;
  std::thread thread_;
  bool after_iac_ = false, in_sb_ = false;
  int skip_ = 0;
};

TEST(Door, BehindABridgeWithTheSizeFromTheCommandLine) {
  const BoardRun b = board_run();
  ScratchDir dir;
  TelnetCaller caller(80, 24);
  BbsTelnetLayer bbs(caller.door_fd());
  write_file(dir.path() / "DOOR32.SYS", door32_sys(bbs.door_side(), 0));
  ProcessSpec spec;
  spec.argv = {bin_dir + "/boardapp", "--door=DOOR32.SYS", "--door-size=80x24",
               "--door-telnet=off"};
  spec.dir = dir.path();
  spec.started = [&](int) {
    bbs.start();
    caller.read_for(3000, 300);
    for (const std::string& t : b.typed) {
      caller.type(t);
      caller.read_for(10000, 300);
    }
    caller.read_for(30000);
  };
  const ProcessResult r = run_process(spec);
  bbs.stop();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(caller.closed());
  // Nothing ahead of the first clear: no negotiation turned into text.
  EXPECT_EQ(caller.received().rfind("\x1b[0;40m\x1b[2J", 0), 0u)
      << testing::PrintToString(caller.received().substr(0, 20));
  EXPECT_TRUE(caller.commands().empty());
  const fs::path folder = run_folder(dir.path());
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(read_file(folder / b.file_name), b.full.file);
  expect_same_page(caller.screen(), b.full.page, 1);
  EXPECT_EQ(caller.screen().scrolls(), 0);
}

// With no BBS: the connection's descriptor on the command line, as socket
// activation hands it over (or on standard input and output, as inetd
// does).  The caller is named on the command line (else
// "Guest"), the node comes from the door directory's counter, and the
// client's negotiation tells the door it is on a raw telnet line.
TEST(Door, SocketWithoutADropFile) {
  const BoardRun b = board_run();
  ScratchDir dir;
  struct Call {
    std::vector<std::string> typed;
    const char* caller;  // --door-caller, or none
    const char* folder;  // what the run's folder name holds
    int exit_code;       // the later callers hang up at once
    bool inetd;          // the connection on standard input and output
  };
  const Call calls[] = {{b.typed, nullptr, "-n1-Guest", 0, false},
                        {{}, "Cool/Cat", "-n2-Cool_Cat", 255, false},
                        {{}, nullptr, "-n3-Guest", 255, true}};
  for (const Call& c : calls) {
    SCOPED_TRACE(c.folder);
    TelnetCaller caller(80, 25);
    ProcessSpec spec;
    const int fd = caller.door_fd();
    spec.argv = {bin_dir + "/boardapp", "--door-socket=" + std::to_string(c.inetd ? 0 : fd),
                 "--door-dir=."};
    if (c.caller) spec.argv.push_back(std::string("--door-caller=") + c.caller);
    if (c.inetd) spec.in_child = [fd] { return dup2(fd, 0) == 0 && dup2(fd, 1) == 1 ? 0 : 126; };
    spec.dir = dir.path();
    spec.started = [&](int) {
      caller.close_door_fd();
      caller.negotiate();
      caller.read_for(3000, 300);
      for (const std::string& t : c.typed) {
        caller.type(t);
        caller.read_for(10000, 300);
      }
      if (c.typed.empty()) caller.hang_up();
      caller.read_for(30000);
    };
    const ProcessResult r = run_process(spec);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_TRUE(caller.commands().count({253, 31})) << "the window size asked for";
  }
  std::vector<std::string> folders;
  for (const auto& e : fs::directory_iterator(dir.path()))
    if (e.is_directory()) folders.push_back(e.path().filename());
  ASSERT_EQ(folders.size(), 1u) << "the second run wrote nothing";
  EXPECT_NE(folders[0].find("-n1-Guest"), std::string::npos) << folders[0];
  EXPECT_EQ(read_file(dir.path() / folders[0] / b.file_name), b.full.file);
  EXPECT_EQ(read_file(dir.path() / "door.node"), "3\n");
  const std::string log = read_file(dir.path() / "door.log");
  EXPECT_NE(log.find("node 1 \"Guest\" telnet on (the caller's client negotiated)"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("node 2 \"Cool/Cat\" no file (connection lost"), std::string::npos) << log;
  EXPECT_NE(log.find("node 3 \"Guest\" telnet on"), std::string::npos) << log;
}

}  // namespace
}  // namespace systest
