// The terminal host in Debian's xterm on a virtual display.  The intro's
// picture: as sixels (xterm as a VT340), and as half blocks in the DAC's
// colours under plain TERM=xterm, held at a moment of the show; a
// screenshot of xterm's window there is the renderer's frame of that
// moment at the picture's size (compared by the correlation of their
// light, not pixel for pixel).  And the cursor style, as the terminal
// reports it, before and after a run.  Skips without xterm.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "hosts/terminal/pixel_image.h"
#include "hosts/tests/xterm/emulator_run.h"
#include "hosts/tests/xterm/x11_window.h"
#include "hosts/tests/xvfb/xvfb_env.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using emulator_run::Emulator;

const fs::path bin_dir = BBS_BIN_DIR;
constexpr const char* title = "bbs-xterm";

#define SKIP_WITHOUT_XTERM()                                                                       \
  do {                                                                                             \
    if (!xvfb_env::skip_reason.empty()) GTEST_SKIP() << xvfb_env::skip_reason;                     \
    if (!emulator_run::on_path("xterm")) GTEST_SKIP() << "xterm is needed (Debian package xterm)"; \
  } while (0)

// xterm of 110 x 40 cells of the server's own 6 x 13 font, no border or
// scroll bar, TERM=xterm, running `command`.
std::vector<std::string> xterm_args(const std::vector<std::string>& extra,
                                    const std::vector<std::string>& command) {
  std::vector<std::string> args = {"xterm", "-tn", "xterm",     "-fn",        "fixed", "-b",
                                   "0",     "+sb", "-geometry", "110x40+0+0", "-T",    title};
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back("-e");
  args.insert(args.end(), command.begin(), command.end());
  return args;
}

struct Held {
  pc::Frame frame;  // the renderer's frame of the moment
  int columns = 0, rows = 0, cell_w = 0, cell_h = 0;
};

// picture_hold in `xterm` at its moment of the show.
Held hold_the_show(Emulator& xterm, const std::vector<std::string>& extra) {
  xterm.start(xterm_args(extra, {(bin_dir / "picture_hold").string(), xterm.dir(), "3000"}));
  Held h;
  EXPECT_TRUE(xterm.wait_for("size.txt", 60s)) << "the show did not reach its moment in xterm";
  h.frame = emulator_run::read_ppm(xterm.dir() / "frame.ppm");
  EXPECT_EQ(h.frame.width, 640);
  int width_px = 0, height_px = 0;
  std::ifstream(xterm.dir() / "size.txt") >> h.columns >> h.rows >> width_px >> height_px;
  EXPECT_EQ(h.columns, 110);
  EXPECT_EQ(h.rows, 40);
  EXPECT_GT(width_px, 0) << "xterm gives its size in pixels";
  if (h.columns > 0 && h.rows > 0) h.cell_w = width_px / h.columns, h.cell_h = height_px / h.rows;
  return h;
}

// xterm shows what it was sent a moment later: looked at until it does.
double best_match(const pc::Frame& frame, int left, int top, int w, int h, double enough) {
  double best = -1;
  for (int look = 0; look < 50 && best <= enough; ++look) {
    if (look) std::this_thread::sleep_for(200ms);
    const pc::Frame shot = window_shot(title);
    if (!shot.pixels.empty())
      best = std::max(best, emulator_run::correlation(shot, left, top, frame, w, h));
  }
  return best;
}

TEST(Xterm, TheShowsPictureInSixelsInRealPixels) {
  SKIP_WITHOUT_XTERM();
  // A VT340 with 256 colour registers: 660 x 520 pixels of cells, room
  // for 640 x 480.
  Emulator xterm;
  const Held h = hold_the_show(xterm, {"-ti", "vt340", "-xrm", "XTerm*numColorRegisters: 256"});
  ASSERT_GT(h.cell_w, 0);
  // Where the picture goes: 4:3 in the cells above the last row, from the
  // top left of a cell, centred by whole cells.
  const hosts::terminal::PictureSize size =
      hosts::terminal::fit_picture(h.columns * h.cell_w, (h.rows - 1) * h.cell_h);
  EXPECT_EQ(size.width, 640);
  const int span_columns = (size.width + h.cell_w - 1) / h.cell_w;
  const int span_rows = (size.height + h.cell_h - 1) / h.cell_h;
  const int left = (h.columns - span_columns) / 2 * h.cell_w;
  const int top = (h.rows - 1 - span_rows) / 2 * h.cell_h;
  const double best = best_match(h.frame, left, top, size.width, size.height, 0.9);
  EXPECT_GT(best, 0.9) << "the picture in xterm at " << left << "," << top << ", " << size.width
                       << " x " << size.height;
}

// Plain TERM=xterm (an entry of 8 colours) without sixel: half blocks in
// xterm's 256 colours redefined to the DAC.  Each half cell shows one of
// the picture's own colours exactly (the nearest of 16 colours would not).
TEST(Xterm, PlainXtermShowsThePictureInTheDacsColours) {
  SKIP_WITHOUT_XTERM();
  Emulator xterm;
  const Held h = hold_the_show(xterm, {});
  ASSERT_GT(h.cell_w, 0);
  // Half blocks of about square pixels: 4:3 in 8 columns to 3 rows,
  // centred.
  const int rows = std::min(h.rows, h.columns * 3 / 8), columns = std::min(h.columns, rows * 8 / 3);
  const int left = (h.columns - columns) / 2 * h.cell_w, top = (h.rows - rows) / 2 * h.cell_h;
  const std::set<std::uint32_t> picture(h.frame.pixels.begin(), h.frame.pixels.end());
  int best = -1, halves = 0;
  std::size_t colours = 0;
  for (int look = 0; look < 50 && best < halves * 95 / 100; ++look) {
    if (look) std::this_thread::sleep_for(200ms);
    const pc::Frame shot = window_shot(title);
    if (shot.width < left + columns * h.cell_w || shot.height < top + rows * h.cell_h) continue;
    int exact = 0;
    halves = 0;
    std::set<std::uint32_t> seen;
    for (int cy = 0; cy < rows; ++cy) {
      for (int cx = 0; cx < columns; ++cx) {
        for (int y : {h.cell_h / 4, h.cell_h * 3 / 4}) {
          const std::uint32_t c =
              shot.at(left + cx * h.cell_w + h.cell_w / 2, top + cy * h.cell_h + y);
          exact += picture.count(c) > 0;
          seen.insert(c);
          ++halves;
        }
      }
    }
    if (exact > best) best = exact, colours = seen.size();
  }
  EXPECT_GE(best, halves * 95 / 100) << "of " << halves << " half cells";
  EXPECT_GT(colours, 16u);
  // And they are the picture.
  EXPECT_GT(best_match(h.frame, left, top, columns * h.cell_w, rows * h.cell_h, 0.6), 0.6);
}

// The cursor style a user set is the one they have after a run: the run
// asks for it (DECRQSS), shapes the cursor as the program does, and puts
// the style back.  Read by a shell in xterm before and after the intro.
TEST(Xterm, TheCursorStyleIsPutBack) {
  SKIP_WITHOUT_XTERM();
  for (int style : {2, 4}) {
    SCOPED_TRACE(style);
    Emulator xterm;
    std::ofstream(xterm.dir() / "end.keys") << "<wait:1500> <Esc>\n";
    const std::string script =
        "ask() { stty raw -echo min 0 time 20; printf '\\033P$q q\\033\\\\' >/dev/tty; "
        "dd bs=64 count=1 </dev/tty 2>/dev/null; stty sane; }; "
        "cd \"$0\" && printf '\\033[" +
        std::to_string(style) +
        " q' && ask >before && \"$1\" --video=terminal --audio=none --keys=end.keys; "
        "echo $? >code; ask >after; touch done";
    xterm.start(xterm_args({}, {"sh", "-c", script, xterm.dir(), (bin_dir / "intro").string()}));
    ASSERT_TRUE(xterm.wait_for("done", 60s));
    const std::string reply = "\x1bP1$r" + std::to_string(style) + " q\x1b\\";
    auto read = [&](const char* name) {
      std::ifstream in(xterm.dir() / name, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(read("before"), reply) << "xterm reports the style set";
    EXPECT_EQ(read("code"), "0\n");
    EXPECT_EQ(read("after"), reply);
  }
}

}  // namespace
