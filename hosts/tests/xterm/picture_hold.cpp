// picture_hold: the intro's default show on the terminal host, run on the
// virtual clock up to a moment and held there for a look at the terminal.
//
//   picture_hold DIR MOMENT_MS
//
// Plays the show with the terminal's pictures chosen as by default, until
// the first frame at or after MOMENT_MS of program time; draws that frame
// until the terminal has taken it; then writes DIR/frame.ppm (the
// renderer's 640 x 400 frame of that moment) and DIR/size.txt (the
// terminal's columns, rows and pixel width and height), in that order, and
// keeps the picture on the screen until the terminal goes or a signal ends
// it.  A tool of the tests, run in the terminal under test.
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "hosts/factory.h"
#include "intro/block.h"
#include "intro/player.h"
#include "pc/machine.h"
#include "pc/renderer.h"

namespace {

struct Moment {};

// The terminal host, with the show stopped at the moment.
class HoldingHost final : public pc::Host {
 public:
  HoldingHost(std::unique_ptr<pc::Host> terminal, std::uint64_t moment_ms)
      : terminal_(std::move(terminal)), moment_ms_(moment_ms) {}

  void present(const pc::Machine& machine, std::uint64_t frame) override {
    terminal_->present(machine, frame);
    if (machine.vga().mode() != pc::VideoMode::graphics320x200 ||
        machine.clock().now_ms() < moment_ms_)
      return;
    // A terminal still busy with earlier frames skips one: this frame is
    // offered again until it has gone (then there is nothing left to send).
    for (int i = 0; i < 50; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      terminal_->present(machine, frame);
    }
    frame_ = pc::render(machine.vga(), frame);
    throw Moment{};
  }
  void pump(pc::Machine& machine, std::optional<WallTime> sleep_until,
            bool wake_on_input) override {
    terminal_->pump(machine, sleep_until, wake_on_input);
  }
  bool has_live_input() const override { return true; }  // the show plays on
  const pc::Frame& frame() const { return frame_; }

 private:
  std::unique_ptr<pc::Host> terminal_;
  std::uint64_t moment_ms_;
  pc::Frame frame_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: picture_hold DIR MOMENT_MS\n", stderr);
    return 2;
  }
  const std::string dir = argv[1];
  hosts::HostOptions options;
  options.video = hosts::VideoKind::terminal;
  std::string error;
  auto terminal = hosts::make_host(options, &error);
  if (!terminal) {
    std::fprintf(stderr, "picture_hold: %s\n", error.c_str());
    return 1;
  }
  HoldingHost host(std::move(terminal), std::strtoull(argv[2], nullptr, 10));
  pc::Machine machine(host, pc::ClockKind::virtual_time);
  try {
    auto block = std::make_unique<intro::Block>(intro::default_block());
    intro::play(machine, *block);
    return 1;  // the show ended before the moment
  } catch (const Moment&) {
  }
  const pc::Frame& f = host.frame();
  {
    std::ofstream ppm(dir + "/frame.ppm", std::ios::binary);
    ppm << "P6\n" << f.width << ' ' << f.height << "\n255\n";
    for (std::uint32_t p : f.pixels) {
      const char rgb[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8),
                           static_cast<char>(p)};
      ppm.write(rgb, 3);
    }
  }
  struct winsize ws {};
  ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws);
  {
    std::ofstream size(dir + "/size.txt.part");
    size << ws.ws_col << ' ' << ws.ws_row << ' ' << ws.ws_xpixel << ' ' << ws.ws_ypixel << '\n';
  }
  std::rename((dir + "/size.txt.part").c_str(), (dir + "/size.txt").c_str());
  // Held until the terminal goes (a hangup) or a signal asks to end.
  while (!machine.break_requested())
    host.pump(machine, std::chrono::steady_clock::now() + std::chrono::milliseconds(100), true);
  return 0;
}
