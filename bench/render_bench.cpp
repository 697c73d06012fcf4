// The renderer's cost per frame: a full 80 x 25 text page at 720 x 400 (and
// the 8-dot form), and a mode 13h frame at 640 x 400 with a split line and a
// moved start address, as the intro's slide transition shows it.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "pc/renderer.h"
#include "pc/vga.h"

namespace {

// Every cell different: all characters, all attributes, some blinking, the
// cursor on, so that no branch of the cell loop is skipped.
void fill_text_page(pc::Vga& vga) {
  vga.set_mode(3);
  for (int cell = 0; cell < 80 * 25; ++cell) {
    const auto offset = static_cast<std::uint16_t>(cell * 2);
    vga.b800()[offset] = static_cast<std::uint8_t>(cell * 7 + 1);
    vga.b800()[static_cast<std::uint16_t>(offset + 1)] = static_cast<std::uint8_t>(cell * 13);
  }
  vga.set_cursor(40, 12);
  vga.set_cursor_type(13, 14);
}

void fill_graphics_plane(pc::Vga& vga, int split_line) {
  vga.set_mode(0x13);
  for (int i = 0; i < 64000; ++i)
    vga.a000()[static_cast<std::uint16_t>(i)] = static_cast<std::uint8_t>(i * 31 + (i >> 8));
  std::uint8_t rgb[768];
  for (int i = 0; i < 768; ++i) rgb[i] = static_cast<std::uint8_t>(i % 64);
  vga.set_dac_block(0, 256, rgb);
  // Start address 80 * 50 (the picture raised by 100 pixel rows), split at scan line 200.
  const std::uint16_t start = 80 * 50;
  vga.set_crtc(0x0C, static_cast<std::uint8_t>(start >> 8));
  vga.set_crtc(0x0D, static_cast<std::uint8_t>(start));
  vga.set_crtc(0x18, static_cast<std::uint8_t>(split_line));
  vga.set_crtc(0x07,
               static_cast<std::uint8_t>((vga.crtc(0x07) & ~0x10) | ((split_line >> 8) & 1) << 4));
  vga.set_crtc(0x09,
               static_cast<std::uint8_t>((vga.crtc(0x09) & ~0x40) | ((split_line >> 9) & 1) << 6));
}

void BM_RenderTextFrame(benchmark::State& state) {
  pc::Vga vga;
  fill_text_page(vga);
  pc::Frame frame;
  pc::RenderOptions options;
  options.eight_dot_cells = state.range(0) == 8;
  std::uint64_t n = 0;
  for (auto _ : state) {
    pc::render(vga, n++, frame, options);
    benchmark::DoNotOptimize(frame.pixels.data());
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderTextFrame)->Arg(9)->Arg(8)->Unit(benchmark::kMicrosecond);

void BM_RenderGraphicsFrame(benchmark::State& state) {
  pc::Vga vga;
  fill_graphics_plane(vga, static_cast<int>(state.range(0)));
  pc::Frame frame;
  std::uint64_t n = 0;
  for (auto _ : state) {
    pc::render(vga, n++, frame);
    benchmark::DoNotOptimize(frame.pixels.data());
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// 1023: no split (the whole screen from the start address); 200: half and half.
BENCHMARK(BM_RenderGraphicsFrame)->Arg(1023)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
