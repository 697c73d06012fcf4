// What the terminal host sends while the screen changes, for scripts/bench:
// - a palette fade (textfx fade_out over a full screen of text): bytes per
//   fade step, each step drawn, in 24-bit, 256-colour and palette (OSC 4)
//   modes, beside the bytes of one full redraw of the same screen;
// - a shimmering prompt (textfx shimmer_prompt): bytes per second, drawn at
//   the display's 70 frames a second as the host draws;
// - an unchanged screen drawn again: bytes (0 is right).
// Prints "key value" lines.
#include <cstdint>
#include <cstdio>
#include <string>

#include "hosts/ansi/screen_model.h"
#include "hosts/ansi/screen_writer.h"
#include "hosts/headless.h"
#include "pc/machine.h"
#include "textfx/textfx.h"

namespace {

using hosts::ansi::ColorMode;
using hosts::ansi::Grid;
using hosts::ansi::ScreenWriter;
using hosts::ansi::WriterOptions;

// A screen like the programs' own: every cell in use, the picture's colours.
pc::TextScreen busy_screen() {
  pc::TextScreen s{};
  for (int i = 0; i < 2000; ++i) {
    s[i * 2] = static_cast<std::uint8_t>(0xB0 + (i * 7) % 0x30);  // shades and frames
    s[i * 2 + 1] = static_cast<std::uint8_t>(1 + (i / 80 + i % 80 / 10) % 15);
  }
  return s;
}

// Draws the page at each delay (after each fade step); the port accesses of
// a step also move program time, by a microsecond each, and are not steps.
class EveryStep : public pc::TimeObserver {
 public:
  explicit EveryStep(ColorMode mode) : writer_(WriterOptions{mode, true}) {}
  void time_passing(const pc::Machine& m, std::uint64_t from_us, std::uint64_t to_us) override {
    if (to_us - from_us < 1000) return;
    hosts::ansi::build_text_grid(m.vga(), grid_);
    std::string out;
    writer_.draw(grid_, 1, 1, out);
    if (draws_++ > 0) bytes_ += out.size();  // the first draw is the whole screen
  }
  std::uint64_t bytes() const { return bytes_; }
  int steps() const { return draws_ - 1; }

 private:
  ScreenWriter writer_;
  Grid grid_;
  std::uint64_t bytes_ = 0;
  int draws_ = 0;
};

// The headless host, drawing each presented frame as the terminal host would.
class DrawingHost : public hosts::HeadlessHost {
 public:
  explicit DrawingHost(ColorMode mode) : writer_(WriterOptions{mode, true}) {}
  void present(const pc::Machine& m, std::uint64_t frame) override {
    hosts::HeadlessHost::present(m, frame);
    hosts::ansi::build_text_grid(m.vga(), grid_);
    std::string out;
    writer_.draw(grid_, 1, 1, out);
    if (counting) bytes += out.size();
  }
  bool counting = false;
  std::uint64_t bytes = 0;

 private:
  ScreenWriter writer_;
  Grid grid_;
};

const char* name(ColorMode m) {
  switch (m) {
    case ColorMode::truecolor:
      return "24bit";
    case ColorMode::c256:
      return "256";
    case ColorMode::c16:
      return "16";
    case ColorMode::palette:
      return "palette";
    case ColorMode::mono:
      return "mono";
  }
  return "?";
}

void fade(ColorMode mode) {
  hosts::HeadlessHost host;
  pc::Machine machine(host, pc::ClockKind::virtual_time);
  machine.console().show_screen(busy_screen());
  textfx::Fx fx(machine, textfx::Variant::member);

  Grid grid;
  hosts::ansi::build_text_grid(machine.vga(), grid);
  ScreenWriter full(WriterOptions{mode, true});
  std::string first, again;
  full.draw(grid, 1, 1, first);
  full.draw(grid, 1, 1, again);

  EveryStep steps(mode);
  machine.add_time_observer(&steps);
  fx.fade_out(10);
  machine.remove_time_observer(&steps);
  std::printf("fade_step_bytes_%s %.0f\n", name(mode),
              steps.steps() ? static_cast<double>(steps.bytes()) / steps.steps() : 0.0);
  std::printf("full_redraw_bytes_%s %zu\n", name(mode), first.size());
  std::printf("unchanged_redraw_bytes_%s %zu\n", name(mode), again.size());
}

void shimmer(ColorMode mode) {
  DrawingHost host(mode);
  pc::Machine machine(host, pc::ClockKind::virtual_time);
  machine.console().show_screen(busy_screen());
  constexpr int seconds = 10;
  machine.set_key_script(
      pc::parse_key_script("<wait:" + std::to_string(seconds * 1000) + "> <Enter>"));
  textfx::Fx fx(machine, textfx::Variant::member);
  const pc::ShortString prompt(40, "HIT <ENTER> TO MOVE ON!");
  machine.delay_ms(100);  // the screen's first frame is drawn whole; count from here
  host.counting = true;
  const std::uint64_t start_us = machine.clock().now_us();
  try {
    fx.shimmer_prompt(prompt, 30, 28, 24);
  } catch (const pc::ProgramExit&) {
  }
  const double elapsed_s = static_cast<double>(machine.clock().now_us() - start_us) / 1e6;
  std::printf("shimmer_bytes_per_s_%s %.0f\n", name(mode),
              elapsed_s > 0 ? static_cast<double>(host.bytes) / elapsed_s : 0.0);
}

}  // namespace

int main() {
  for (ColorMode mode : {ColorMode::truecolor, ColorMode::c256, ColorMode::palette}) {
    fade(mode);
    shimmer(mode);
  }
  return 0;
}
