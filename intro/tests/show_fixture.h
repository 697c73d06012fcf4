// A small show for exact frame checks: a block with the carried values, a
// palette and picture whose entries all differ, and one test glyph.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "intro/block.h"
#include "intro/player.h"
#include "markup.h"
#include "pc/machine.h"
#include "testkit.h"

namespace intro_test {

using namespace intro;

// Glyph "A" sits at sheet row 10; its pixel in glyph row r, column c is
// (r + 1) << 4 | c, so a screen byte tells which glyph row and column it
// came from.
inline std::uint8_t glyph_pixel(int r, int c) {
  return static_cast<std::uint8_t>((r + 1) << 4 | c);
}
inline int pixel_row(std::uint8_t v) {
  return (v >> 4) - 1;
}
inline int pixel_column(std::uint8_t v) {
  return v & 0x0F;
}

inline void make_test_content(Block& b) {
  init_carried(b);
  for (int i = 0; i < palette_bytes; ++i)
    b.palette(i) = static_cast<std::uint8_t>((i * 7 + i / 3) % 64);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x)
      b.pixel(x, y) = static_cast<std::uint8_t>(1 + (x / 20 + 16 * (y / 20)) % 250);
  }
  for (int r = 0; r < 10; ++r) {
    for (int c = 0; c < 9; ++c) b.sheet(c, 10 + r) = glyph_pixel(r, c);
  }
  b.set_word(data_at::glyph_offsets + 2 * 'A', 3200);
  sync_windows(b);
}

inline void set_text(Block& b, const std::string& markup) {
  std::vector<std::uint8_t> bytes = introkit::parse_markup(markup, "<test text>");
  for (int i = 0; i < scroll_text_bytes; ++i) {
    b.set_byte(static_cast<std::uint16_t>(data_at::scroll_text + i),
               i < static_cast<int>(bytes.size()) ? bytes[static_cast<std::size_t>(i)] : 0);
  }
}

struct Show {
  explicit Show(std::string_view keys = "") : pc(keys), block(std::make_unique<Block>()) {
    make_test_content(*block);
  }
  Player player() { return Player(pc.machine(), *block); }
  Block& b() { return *block; }
  pc::Machine& m() { return pc.machine(); }

  // The run sequence up to the show loop, without an entry effect.
  void begin_band() {
    m().bios_set_mode(0x13);
    for (int i = 0; i < palette_bytes; ++i)
      b().set_byte(static_cast<std::uint16_t>(data_at::work_palette + i), b().palette(i));
    b().set_byte(data_at::scrolled_since_glyph,
                 static_cast<std::uint8_t>(b().word(data_at::glyph_width)));
  }
  // One pass of the show loop.
  void frame() {
    Player p = player();
    p.scroller_frame();
    p.cycle_palettes();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  std::uint8_t screen(int x, int y) {
    return pc.vga().a000()[static_cast<std::uint16_t>(y * 320 + x)];
  }
  std::uint8_t dac(int byte) { return pc.vga().dac()[static_cast<std::size_t>(byte)]; }
  std::uint8_t pal(int byte) { return b().palette(byte); }
  std::uint64_t frame_now() { return pc.machine().clock().frame(); }

  testkit::Pc pc;
  std::unique_ptr<Block> block;
};

// Records the machine's state each time program time passes.
struct Recorder : pc::TimeObserver {
  std::function<void(const pc::Machine&, std::uint64_t from_us, std::uint64_t to_us)> on;
  void time_passing(const pc::Machine& m, std::uint64_t from_us, std::uint64_t to_us) override {
    on(m, from_us, to_us);
  }
};

// Files that are no block, each with what it is: empty, 1000 bytes, a block
// one byte short, one with a byte more, a text file and a PNG (`png`).
inline std::vector<std::pair<std::string, std::string>> files_that_are_no_block(
    const std::string& png) {
  Block b;
  make_test_content(b);
  const std::vector<std::uint8_t> image = save_image(b);
  const std::string block(image.begin(), image.end());
  return {
      {"empty", ""},
      {"1000 bytes", std::string(1000, '\x01')},
      {"one byte short", block.substr(0, block.size() - 1)},
      {"a trailing byte", block + "x"},
      {"a text file", "glyph_height = 20\nscroll_speed = 2\n"},
      {"a PNG", png},
  };
}

// The one line a file of `size` bytes given as a block is refused with.
inline std::string no_block_error(const std::string& path, std::size_t size) {
  return path + ": not a content block (" + std::to_string(size) + " bytes; a block file is " +
         std::to_string(image::end) + " bytes)\n";
}

}  // namespace intro_test
