// Mode 13h in the terminal's 256 colours redefined to the DAC: the bytes a
// run of the show sends, played into a small model of a terminal, give the
// renderer's picture at the cells' sample points, through fades and colour
// cycling alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hosts/ansi/screen_model.h"
#include "hosts/ansi/screen_writer.h"
#include "hosts/headless.h"
#include "intro/block.h"
#include "intro/player.h"
#include "pc/cp437.h"
#include "pc/machine.h"
#include "pc/renderer.h"

namespace hosts::ansi {
namespace {

// What a 256-colour terminal shows: cells of a glyph and two colour
// numbers, and the colour each number stands for.
class TerminalModel {
 public:
  static constexpr int width = 80, height = 25;
  struct Shown {
    char32_t glyph = ' ';
    int fg = -1, bg = -1;
  };

  void feed(const std::string& bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      const unsigned char b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        std::size_t j = i + 2;
        while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7e)) ++j;
        ASSERT_LT(j, bytes.size()) << "unfinished CSI";
        csi(bytes.substr(i + 2, j - i - 2), bytes[j]);
        i = j + 1;
      } else if (b == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == ']') {
        const std::size_t end = bytes.find("\x1b\\", i);
        ASSERT_NE(end, std::string::npos) << "unfinished OSC";
        osc(bytes.substr(i + 2, end - i - 2));
        i = end + 2;
      } else if (b == 0x1b) {
        i += 2;  // ESC = and the like
      } else if (b >= 0x80) {
        const std::optional<char32_t> u = pc::cp437::decode_utf8(bytes, i);
        ASSERT_TRUE(u) << "malformed UTF-8 before byte " << i;
        put(*u);
      } else {
        put(b);
        ++i;
      }
    }
  }

  const Shown& at(int x, int y) const { return cells_[static_cast<std::size_t>(y * width + x)]; }
  // The colour of colour number n, or -1 where it was never set.
  std::int64_t colour(int n) const { return n < 0 ? -1 : palette_[static_cast<std::size_t>(n)]; }

 private:
  std::vector<int> numbers(const std::string& s) {
    std::vector<int> v;
    int n = 0;
    bool any = false;
    for (char c : s + ";") {
      if (c == ';') {
        v.push_back(any ? n : 0);
        n = 0;
        any = false;
      } else if (c >= '0' && c <= '9') {
        n = n * 10 + (c - '0');
        any = true;
      }
    }
    return v;
  }

  void csi(const std::string& params, char final) {
    // A repeat repeats the character just before it, with nothing between.
    const char32_t repeated = std::exchange(last_, 0);
    if (!params.empty() && params[0] == '?') return;  // modes
    const std::vector<int> p = numbers(params);
    if (final == 'H') {
      y_ = p.size() > 0 && p[0] ? p[0] - 1 : 0;
      x_ = p.size() > 1 && p[1] ? p[1] - 1 : 0;
    } else if (final == 'C') {
      x_ = std::min(width - 1, x_ + std::max(1, p[0]));
    } else if (final == 'b') {
      ASSERT_NE(repeated, 0u) << "a repeat with nothing to repeat";
      for (int k = 0; k < std::max(1, p[0]); ++k) put(repeated);
    } else if (final == 'J') {
      for (Shown& c : cells_) c = Shown{' ', fg_, bg_};
    } else if (final == 'm') {
      for (std::size_t k = 0; k < p.size(); ++k) {
        if (p[k] == 0) {
          fg_ = bg_ = -1;
        } else if ((p[k] == 38 || p[k] == 48) && k + 2 < p.size() && p[k + 1] == 5) {
          (p[k] == 38 ? fg_ : bg_) = p[k + 2];
          k += 2;
        } else if ((p[k] == 38 || p[k] == 48) && k + 4 < p.size() && p[k + 1] == 2) {
          (p[k] == 38 ? fg_ : bg_) = -1;  // a direct colour: not a palette entry
          k += 4;
        } else if (p[k] >= 40 && p[k] <= 47) {
          bg_ = p[k] - 40;
        } else {
          ADD_FAILURE() << "SGR " << p[k] << " in " << params;
        }
      }
    }
  }

  void osc(const std::string& body) {
    last_ = 0;
    if (body == "104") {
      palette_.fill(-1);
      return;
    }
    unsigned n = 0, r = 0, g = 0, b = 0;
    ASSERT_EQ(std::sscanf(body.c_str(), "4;%u;rgb:%x/%x/%x", &n, &r, &g, &b), 4) << body;
    ASSERT_LT(n, 256u);
    palette_[n] = static_cast<std::int64_t>(r << 16 | g << 8 | b);
  }

  // Without automatic wrap the cursor stays at the last column.
  void put(char32_t u) {
    if (x_ < width && y_ < height)
      cells_[static_cast<std::size_t>(y_ * width + x_)] = {u, fg_, bg_};
    x_ = std::min(width - 1, x_ + 1);
    last_ = u;
  }

  std::array<Shown, width * height> cells_{};
  std::array<std::int64_t, 256> palette_ = [] {
    std::array<std::int64_t, 256> p{};
    p.fill(-1);
    return p;
  }();
  int x_ = 0, y_ = 0, fg_ = -1, bg_ = -1;
  char32_t last_ = 0;  // the last character shown, for a repeat
};

struct Stop {};

// A headless run whose frames go through the writer into the model, with
// the picture compared at the chosen frames (counted from the first frame
// of mode 13h).
class PaletteTerminalHost : public HeadlessHost {
 public:
  // `repeat`: the terminal repeats characters (REP).
  PaletteTerminalHost(std::vector<std::uint64_t> moments, bool repeat)
      : moments_(std::move(moments)) {
    WriterOptions o;
    o.colors = ColorMode::truecolor;
    o.graphics_palette = true;
    o.repeat = repeat;
    writer_ = ScreenWriter(o);
  }

  void present(const pc::Machine& machine, std::uint64_t frame) override {
    HeadlessHost::present(machine, frame);
    const pc::Vga& vga = machine.vga();
    if (vga.mode() != pc::VideoMode::graphics320x200) return;
    if (!first_) first_ = frame;
    ASSERT_TRUE(writer_.indexed_graphics());
    Grid grid;
    build_graphics_grid(vga, TerminalModel::width, TerminalModel::height, grid,
                        writer_.indexed_graphics());
    std::string out;
    if (!started_) out += writer_.clear_sequence();
    started_ = true;
    writer_.draw(grid, 1 + (TerminalModel::width - grid.width) / 2,
                 1 + (TerminalModel::height - grid.height) / 2, out);
    bytes_ += out.size();
    ++frames_;
    terminal_.feed(out);
    if (next_ < moments_.size() && frame - *first_ >= moments_[next_]) {
      compare(vga, frame, grid.width, grid.height);
      dacs_.push_back(vga.dac());
      ++next_;
    }
    if (next_ == moments_.size()) throw Stop{};
  }

  bool has_live_input() const override { return true; }  // the show plays on
  std::uint64_t bytes() const { return bytes_; }
  std::uint64_t frames() const { return frames_; }
  const std::vector<pc::Palette>& dacs() const { return dacs_; }
  int mismatches() const { return mismatches_; }

 private:
  // Every half cell shows the renderer's colour at its centre.
  void compare(const pc::Vga& vga, std::uint64_t frame, int w, int h) {
    const pc::Frame f = pc::render(vga, frame);
    const int x0 = (TerminalModel::width - w) / 2, y0 = (TerminalModel::height - h) / 2;
    for (int cy = 0; cy < h; ++cy) {
      for (int cx = 0; cx < w; ++cx) {
        const TerminalModel::Shown& s = terminal_.at(x0 + cx, y0 + cy);
        const int px = (2 * cx + 1) * f.width / (2 * w);
        for (int half = 0; half < 2; ++half) {
          const int py = (2 * (2 * cy + half) + 1) * f.height / (4 * h);
          // The half in the foreground colour: the upper, the lower or
          // both (a full block), or neither (a space).
          const bool lit = s.glyph == 0x2588 || s.glyph == (half == 0 ? 0x2580u : 0x2584u);
          EXPECT_TRUE(s.glyph == 0x2580 || s.glyph == 0x2584 || s.glyph == 0x2588 || s.glyph == ' ')
              << std::hex << static_cast<std::uint32_t>(s.glyph);
          const std::int64_t shown = terminal_.colour(lit ? s.fg : s.bg);
          if (shown != f.at(px, py) && mismatches_++ < 5)
            ADD_FAILURE() << "moment " << next_ << " cell " << cx << "," << cy << " half " << half
                          << ": shows " << std::hex << shown << ", the picture " << f.at(px, py);
        }
      }
    }
  }

  std::vector<std::uint64_t> moments_;
  std::size_t next_ = 0;
  std::optional<std::uint64_t> first_;
  ScreenWriter writer_;
  TerminalModel terminal_;
  bool started_ = false;
  std::uint64_t bytes_ = 0, frames_ = 0;
  std::vector<pc::Palette> dacs_;
  int mismatches_ = 0;
};

// Runs `program` on a PaletteTerminalHost until its last moment.
void run_until_moments(PaletteTerminalHost& host,
                       const std::function<void(pc::Machine&)>& program) {
  pc::Machine m(host, pc::ClockKind::virtual_time);
  try {
    program(m);
    FAIL() << "the program ended before its last moment";
  } catch (const Stop&) {
  }
}

TEST(TerminalPalette, TheShowDecodesToTheRenderersPictureAtTheCells) {
  const intro::Block& block = intro::default_block();
  // Frames after the picture's first: as it comes, then twice while the
  // scroller runs and the palettes cycle.
  for (bool repeat : {false, true}) {
    SCOPED_TRACE(repeat ? "with REP" : "without REP");
    PaletteTerminalHost show({0, 700, 1400}, repeat);
    run_until_moments(show, [&](pc::Machine& m) {
      auto b = std::make_unique<intro::Block>(block);
      intro::play(m, *b);
    });
    ASSERT_EQ(show.dacs().size(), 3u);
    EXPECT_EQ(show.mismatches(), 0);
    EXPECT_NE(show.dacs()[1], show.dacs()[2]) << "the palettes cycle";
    // The picture went once; what follows is colour changes and the
    // scroller, within 40 KB a second at the display's 70 frames.
    const double per_frame = static_cast<double>(show.bytes()) / static_cast<double>(show.frames());
    EXPECT_LT(per_frame, 40000.0 / 70)
        << show.bytes() << " bytes in " << show.frames() << " frames";
  }

  auto target = [&block](int i) {
    return block.picture[static_cast<std::size_t>(intro::picture_at::picture_palette + i)];
  };
  // The show's picture faded in from black one step a frame: every entry
  // changes on the way.
  PaletteTerminalHost fade({20, 40}, true);
  run_until_moments(fade, [&](pc::Machine& m) {
    m.bios_set_mode(0x13);
    std::vector<std::uint8_t> dac(intro::palette_bytes, 0);
    m.bios_set_dac_block(0, 256, dac.data());
    m.vga().a000().write(0, block.picture.data() + intro::picture_at::picture,
                         intro::picture_bytes);
    for (;;) {
      for (int i = 0; i < intro::palette_bytes; ++i)
        dac[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(
            std::min<int>(dac[static_cast<std::size_t>(i)] + 1, target(i)));
      m.bios_set_dac_block(0, 256, dac.data());
      m.wait_retrace();
    }
  });
  ASSERT_EQ(fade.dacs().size(), 2u);
  EXPECT_EQ(fade.mismatches(), 0);
  int below = 0;
  for (int i = 0; i < intro::palette_bytes; ++i)
    below += fade.dacs()[0][static_cast<std::size_t>(i)] < target(i);
  EXPECT_GT(below, 100) << "the first moment is not in the fade";
  EXPECT_NE(fade.dacs()[0], fade.dacs()[1]);
}

}  // namespace
}  // namespace hosts::ansi
