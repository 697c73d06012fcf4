// The intro's cost per display frame with the default show running: the
// scroller's frame (text into the band, the band onto the picture, its wait
// for the retrace on the virtual clock), one colour-cycle step, a whole DAC
// load through the ports, and the 640 x 400 render a host shows, each alone
// and all together as one frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "hosts/headless.h"
#include "intro/block.h"
#include "intro/player.h"
#include "pc/machine.h"
#include "pc/renderer.h"

namespace {

// The show as it stands after its entry transition: mode 13h, the picture
// and its palette in place, the band primed.
struct Show {
  hosts::HeadlessHost host;
  pc::Machine machine{host, pc::ClockKind::virtual_time};
  std::unique_ptr<intro::Block> block = std::make_unique<intro::Block>(intro::default_block());
  intro::Player player{machine, *block};
  pc::Frame frame;

  Show() {
    machine.bios_set_mode(0x13);
    for (int i = 0; i < intro::palette_bytes; ++i)
      block->set_byte(static_cast<std::uint16_t>(intro::data_at::work_palette + i),
                      block->palette(i));
    player.show_picture();
    block->set_byte(intro::data_at::scrolled_since_glyph,
                    static_cast<std::uint8_t>(player.band().glyph_width));
  }
  void render() { pc::render(machine.vga(), machine.clock().frame(), frame); }
};

void fps(benchmark::State& state) {
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_IntroFrame(benchmark::State& state) {
  Show show;
  for (auto _ : state) {
    show.player.scroller_frame();
    show.player.cycle_palettes();
    show.render();
    benchmark::DoNotOptimize(show.frame.pixels.data());
  }
  fps(state);
}
BENCHMARK(BM_IntroFrame)->Unit(benchmark::kMicrosecond);

void BM_IntroScroller(benchmark::State& state) {
  Show show;
  for (auto _ : state) show.player.scroller_frame();
}
BENCHMARK(BM_IntroScroller)->Unit(benchmark::kMicrosecond);

// Measured once the scroll text has begun colour cycles (when it has any).
void BM_IntroCycleStep(benchmark::State& state) {
  Show show;
  for (int i = 0; i < 20000 && show.player.active_last_slot() < 0; ++i) {
    show.player.scroller_frame();
    show.player.cycle_palettes();
  }
  for (auto _ : state) show.player.cycle_palettes();
}
BENCHMARK(BM_IntroCycleStep)->Unit(benchmark::kMicrosecond);

void BM_IntroDacLoad(benchmark::State& state) {
  Show show;
  for (auto _ : state) show.player.load_picture_palette();
}
BENCHMARK(BM_IntroDacLoad)->Unit(benchmark::kMicrosecond);

void BM_IntroRender(benchmark::State& state) {
  Show show;
  for (auto _ : state) {
    show.render();
    benchmark::DoNotOptimize(show.frame.pixels.data());
  }
}
BENCHMARK(BM_IntroRender)->Unit(benchmark::kMicrosecond);

// Beside the render, in the same run: the machine's own fastest write of a
// frame of the same size (memset, the processor's string stores), a floor
// no loop storing looked-up colours reaches.
void BM_FrameWriteFloor(benchmark::State& state) {
  pc::Frame frame;
  frame.pixels.resize(640 * 400);
  int fill = 0;
  for (auto _ : state) {
    std::memset(frame.pixels.data(), ++fill & 0xFF, frame.pixels.size() * sizeof frame.pixels[0]);
    benchmark::DoNotOptimize(frame.pixels.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FrameWriteFloor)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
