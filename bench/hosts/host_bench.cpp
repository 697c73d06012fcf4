// host_bench: what the window and terminal hosts cost while a program waits.
//
//   host_bench prompt --host=terminal|window|door|headless [--seconds=N] [--pixels=WxH]
//                     PROGRAM [ARGS...]
//       Runs PROGRAM on the host (the terminal host on a pseudo terminal of
//       80 x 25 that this program reads, W x H pixels large where given; the
//       window host on $DISPLAY; the door host for a local caller on such a
//       pseudo terminal, from a DOOR32.SYS written here; headless on the
//       real clock, a key script written here holding its first key wait),
//       lets it reach its first prompt, then reports the CPU time it uses
//       over N seconds (default 10) as a fraction of the wall time, its
//       wake-ups a second (the voluntary context switches of its threads),
//       and for a terminal the bytes it sends meanwhile and the images among
//       them (sixel or kitty) a second.
//   host_bench effects --door[=BAUD]
//       Runs the text effects on the door host (CP437 for a BBS caller,
//       paced to BAUD; unpaced without it) in this process, on a pseudo
//       terminal, and reports the bytes sent for a full screen, an unchanged
//       screen, per fade step and per second of a shimmering prompt.  The
//       terminal host's figures of the same are terminal_bytes' (scripts/bench).
//   host_bench door-echo [--baud=N] [--keys=N]
//       Runs a form with a shimmering prompt on the door host on the real
//       clock, the caller's line simulated at N bps (default 2400), types N
//       keys (default 30) into the form and reports how long each took to
//       reach the caller's screen.
//
// Results are lines of "name value unit".  This is a measurement, not a test:
// it passes or fails nothing.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/hosts/door_echo.h"
#include "bench/process_time.h"
#include "hosts/factory.h"
#include "pc/machine.h"
#include "pc/short_string.h"
#include "textfx/textfx.h"

namespace {

using bench::Clock;
using bench::cpu_seconds;
using bench::seconds_since;

void result(const char* name, double value, const char* unit) {
  std::printf("%s %.4g %s\n", name, value, unit);
  std::fflush(stdout);
}

// What the terminal was sent: bytes, and images begun (a sixel image's
// DCS, a kitty transmit-and-show), also where a read splits their start.
struct Sent {
  std::uint64_t bytes = 0, images = 0;
  std::string tail;  // the last bytes of the previous read
  void add(const char* p, std::size_t n) {
    bytes += n;
    const std::string seen = tail + std::string(p, n);
    for (const char* start : {"\x1bP", "\x1b_Ga=T"}) {
      const std::size_t len = std::strlen(start);
      for (std::size_t at = seen.find(start); at != std::string::npos;
           at = seen.find(start, at + 1))
        if (at + len > tail.size()) ++images;  // not counted with the last read
    }
    tail = seen.substr(seen.size() > 8 ? seen.size() - 8 : 0);
  }
};

// Reads everything from `fd` until `until`.
Sent drain(int fd, Clock::time_point until) {
  Sent sent;
  char buf[65536];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    if (left.count() <= 0) return sent;
    struct pollfd p {
      fd, POLLIN, 0
    };
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return sent;
    sent.add(buf, static_cast<std::size_t>(n));
  }
}

int prompt(const std::string& host, double seconds, int width_px, int height_px,
           std::vector<std::string> args) {
  const bool on_pty = host == "terminal" || host == "door";
  if (host == "door") {
    // A local caller (comm type 0) with an hour left.
    std::ofstream("DOOR32.SYS") << "0\r\n0\r\n0\r\nBench BBS\r\n1\r\nJane Doe\r\nJane\r\n"
                                   "100\r\n60\r\n1\r\n1\r\n";
    args.push_back("--door=DOOR32.SYS");
  } else if (host == "headless") {
    std::ofstream("bench.keys") << "<wait:3600000> <Esc>\n";
    args.push_back("--video=none");
    args.push_back("--clock=real");
    args.push_back("--keys=bench.keys");
  } else {
    args.push_back(host == "window" ? "--video=window" : "--video=terminal");
  }
  args.push_back("--audio=none");
  if (host == "window") args.push_back("--no-hold");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int master = -1;
  pid_t pid;
  if (on_pty) {
    struct winsize ws {};
    ws.ws_col = 80;
    ws.ws_row = 25;
    ws.ws_xpixel = static_cast<unsigned short>(width_px);
    ws.ws_ypixel = static_cast<unsigned short>(height_px);
    pid = forkpty(&master, nullptr, nullptr, &ws);
  } else {
    pid = fork();
  }
  if (pid < 0) {
    std::perror("host_bench: fork");
    return 1;
  }
  if (pid == 0) {
    if (on_pty) setenv("TERM", "xterm-256color", 1);
    if (host == "headless") {
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 1);
      dup2(null, 2);
    }
    execv(argv[0], argv.data());
    std::perror("host_bench: exec");
    _exit(127);
  }
  const double settle_s = 2.0;  // the program draws its first screen and reaches the prompt
  const auto start = Clock::now();
  if (master >= 0) {
    drain(master, start + std::chrono::milliseconds(static_cast<int>(settle_s * 1000)));
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(settle_s * 1000)));
  }
  const double cpu0 = cpu_seconds(pid);
  const unsigned long long wakes0 = bench::wake_ups(pid);
  const auto t0 = Clock::now();
  Sent sent;
  const auto until = t0 + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
  if (master >= 0) {
    sent = drain(master, until);
  } else {
    std::this_thread::sleep_until(until);
  }
  const double cpu = cpu_seconds(pid) - cpu0;
  const double wakes = static_cast<double>(bench::wake_ups(pid) - wakes0);
  const double wall = seconds_since(t0);
  kill(pid, SIGTERM);
  if (master >= 0) drain(master, Clock::now() + std::chrono::seconds(2));
  int status = 0;
  waitpid(pid, &status, 0);
  const std::string name = host + "_prompt_";
  result((name + "cpu_fraction").c_str(), cpu / wall, "of wall time");
  result((name + "cpu_percent").c_str(), 100 * cpu / wall, "%");
  result((name + "wakes_per_s").c_str(), wakes / wall, "1/s");
  if (master >= 0) {
    result((name + "bytes_per_s").c_str(), static_cast<double>(sent.bytes) / wall, "B/s");
    if (sent.images)
      result((name + "images_per_s").c_str(), static_cast<double>(sent.images) / wall, "1/s");
  }
  return 0;
}

// --- the effects on the door host, in this process ---

std::atomic<std::uint64_t> pty_bytes{0};

void draw_colour_screen(pc::Machine& m) {
  m.bios_set_mode(3);
  auto& mem = m.vga().b800();
  for (int i = 0; i < 80 * 25; ++i) {
    const int row = i / 80;
    mem[static_cast<std::uint16_t>(i * 2)] =
        static_cast<std::uint8_t>(row < 12 ? 0xB1 : 'A' + i % 26);
    mem[static_cast<std::uint16_t>(i * 2 + 1)] =
        static_cast<std::uint8_t>(row < 12 ? 0x1E + row : 0x07 + (i % 9));
  }
  m.console().gotoxy(1, 25);
}

// The bytes the terminal has been sent once output has settled.
std::uint64_t settled_bytes() {
  std::uint64_t last = pty_bytes;
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const std::uint64_t now = pty_bytes;
    if (now == last) return now;
    last = now;
  }
}

int effects(int door_baud) {
  int master = -1, slave = -1;
  struct winsize ws {};
  ws.ws_col = 80;
  ws.ws_row = 25;
  if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) {
    std::perror("host_bench: openpty");
    return 1;
  }
  const int report = dup(1);
  std::FILE* out = fdopen(report, "w");
  dup2(slave, 0);
  dup2(slave, 1);
  std::atomic<bool> done{false};
  std::thread reader([&] {
    char buf[65536];
    while (!done) {
      struct pollfd p {
        master, POLLIN, 0
      };
      if (poll(&p, 1, 20) <= 0) continue;
      const ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) pty_bytes += static_cast<std::uint64_t>(n);
    }
  });

  hosts::HostOptions options;
  options.video = hosts::VideoKind::terminal;
  options.door.on = true;
  options.door.drop.baud = static_cast<std::uint32_t>(door_baud);
  options.door.drop.minutes_left = 60;
  options.door.idle_minutes = 0;
  std::string error;
  auto host = hosts::make_host(options, &error);
  if (!host) {
    std::fprintf(out, "host_bench: %s\n", error.c_str());
    return 1;
  }
  struct Figures {
    double idle_bytes = 0, fade_bytes_per_step = 0, fade_ms = 0, shimmer_bytes_per_s = 0,
           full_screen = 0;
  } f;
  {
    pc::Machine m(*host, pc::ClockKind::real);
    textfx::Fx fx(m, textfx::Variant::board);
    try {
      const std::uint64_t b0 = settled_bytes();
      draw_colour_screen(m);
      m.delay_ms(100);
      const std::uint64_t b1 = settled_bytes();
      f.full_screen = static_cast<double>(b1 - b0);
      m.delay_ms(2000);  // nothing changes
      const std::uint64_t b2 = settled_bytes();
      f.idle_bytes = static_cast<double>(b2 - b1);
      const std::uint64_t t0 = m.clock().now_ms();
      fx.fade_out(10);
      f.fade_ms = static_cast<double>(m.clock().now_ms() - t0);
      const std::uint64_t b3 = settled_bytes();
      f.fade_bytes_per_step = static_cast<double>(b3 - b2) / 64;
      fx.fade_in(0);
      draw_colour_screen(m);
      m.delay_ms(100);
      // The shimmering prompt runs until a key arrives after 5 s.
      std::thread key([master] {
        std::this_thread::sleep_for(std::chrono::seconds(5));
        const char enter = '\r';
        ssize_t ignored = write(master, &enter, 1);
        (void)ignored;
      });
      const std::uint64_t b4 = settled_bytes();
      const std::uint64_t t4 = m.clock().now_ms();
      fx.shimmer_prompt(pc::ShortString(255, "Press any key to go on"), 40, 30, 15);
      const double s = static_cast<double>(m.clock().now_ms() - t4) / 1000;
      f.shimmer_bytes_per_s = static_cast<double>(settled_bytes() - b4) / s;
      key.join();
    } catch (const pc::ProgramExit&) {
    }
    host->finish(m, 0);
  }
  done = true;
  reader.join();
  std::fprintf(out, "# --door=%d\n", door_baud);
  std::fprintf(out, "door_full_screen_bytes %.0f B\n", f.full_screen);
  std::fprintf(out, "door_unchanged_screen_bytes_2s %.0f B\n", f.idle_bytes);
  std::fprintf(out, "door_fade_bytes_per_step %.0f B (64 steps in %.0f ms)\n",
               f.fade_bytes_per_step, f.fade_ms);
  std::fprintf(out, "door_shimmer_bytes_per_s %.0f B/s\n", f.shimmer_bytes_per_s);
  std::fclose(out);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string usage =
      "usage: host_bench prompt --host=terminal|window|door|headless [--seconds=N] [--pixels=WxH] "
      "PROGRAM "
      "[ARGS...]\n"
      "       host_bench effects --door[=BAUD]\n"
      "       host_bench door-echo [--baud=N] [--keys=N]\n";
  if (argc >= 2 && std::strcmp(argv[1], "door-echo") == 0) {
    int baud = 2400, keys = 30;
    for (int i = 2; i < argc; ++i) {
      if (std::strncmp(argv[i], "--baud=", 7) == 0) baud = std::atoi(argv[i] + 7);
      if (std::strncmp(argv[i], "--keys=", 7) == 0) keys = std::atoi(argv[i] + 7);
    }
    if (baud >= 300 && keys > 0) return door_echo(static_cast<std::uint32_t>(baud), keys);
  }
  if (argc >= 2 && std::strcmp(argv[1], "effects") == 0) {
    int door_baud = -1;
    for (int i = 2; i < argc; ++i) {
      if (std::strcmp(argv[i], "--door") == 0) door_baud = 0;
      if (std::strncmp(argv[i], "--door=", 7) == 0) door_baud = std::atoi(argv[i] + 7);
    }
    if (door_baud >= 0) return effects(door_baud);
  }
  if (argc >= 2 && std::strcmp(argv[1], "prompt") == 0) {
    std::string host = "terminal";
    double seconds = 10;
    int width_px = 0, height_px = 0;
    int i = 2;
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
      if (std::strncmp(argv[i], "--host=", 7) == 0)
        host = argv[i] + 7;
      else if (std::strncmp(argv[i], "--seconds=", 10) == 0)
        seconds = std::atof(argv[i] + 10);
      else if (std::strncmp(argv[i], "--pixels=", 9) == 0)
        std::sscanf(argv[i] + 9, "%dx%d", &width_px, &height_px);
    }
    if (i < argc &&
        (host == "terminal" || host == "window" || host == "door" || host == "headless"))
      return prompt(host, seconds, width_px, height_px,
                    std::vector<std::string>(argv + i, argv + argc));
  }
  std::fputs(usage.c_str(), stderr);
  return 2;
}
