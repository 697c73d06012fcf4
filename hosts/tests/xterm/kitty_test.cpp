// The terminal host in Debian's kitty on a virtual display, drawn by
// Mesa's software OpenGL: the keypad's minus ends the intro (kitty sends it
// as an escape code of its own only with every key so), and the intro's
// picture fills the largest 4:3 area that fits (kitty scales the image).
// Skips where kitty is missing or cannot start.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "hosts/tests/xterm/emulator_run.h"
#include "hosts/tests/xterm/x11_window.h"
#include "hosts/tests/xvfb/xvfb_env.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using emulator_run::Emulator;

const fs::path bin_dir = BBS_BIN_DIR;
constexpr const char* title = "bbs-kitty";

// kitty of about 1000 x 700 pixels at the top left, with no settings of
// the user's, running `command`.
void start_kitty(Emulator& kitty, const std::vector<std::string>& command) {
  std::vector<std::string> args = {"kitty",
                                   "--config",
                                   "NONE",
                                   "-o",
                                   "remember_window_size=no",
                                   "-o",
                                   "initial_window_width=1000",
                                   "-o",
                                   "initial_window_height=700",
                                   "-o",
                                   "window_padding_width=0",
                                   "-o",
                                   "placement_strategy=top-left",
                                   "-T",
                                   title};
  args.insert(args.end(), command.begin(), command.end());
  kitty.start(args, {"LIBGL_ALWAYS_SOFTWARE=1"});
}

std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Skips unless kitty is there and its window shows within a while.
#define START_KITTY_OR_SKIP(kitty, command)                                                        \
  do {                                                                                             \
    if (!xvfb_env::skip_reason.empty()) GTEST_SKIP() << xvfb_env::skip_reason;                     \
    if (!emulator_run::on_path("kitty")) GTEST_SKIP() << "kitty is needed (Debian package kitty)"; \
    start_kitty(kitty, command);                                                                   \
    bool shown = false;                                                                            \
    for (int i = 0; i < 100 && !shown && kitty.running(); ++i) {                                   \
      std::this_thread::sleep_for(100ms);                                                          \
      shown = !window_shot(title).pixels.empty();                                                  \
    }                                                                                              \
    if (!shown) GTEST_SKIP() << "kitty cannot start here (it needs OpenGL 3.3)";                   \
  } while (0)

TEST(Kitty, KeypadMinusEndsTheIntro) {
  Emulator kitty;
  const std::string script = "cd \"$0\" && \"$1\" --video=terminal --audio=none; echo $? >code";
  START_KITTY_OR_SKIP(kitty, (std::vector<std::string>{"sh", "-c", script, kitty.dir().string(),
                                                       (bin_dir / "intro").string()}));
  // The show plays on (it is long) until the key.
  EXPECT_FALSE(kitty.wait_for("code", 3s))
      << "the intro ended by itself: " << read(kitty.dir() / "code");
  ASSERT_TRUE(send_key(title, XK_KP_Subtract));
  ASSERT_TRUE(kitty.wait_for("code", 20s)) << "keypad minus did not end the intro";
  EXPECT_EQ(read(kitty.dir() / "code"), "0\n");
}

TEST(Kitty, ThePictureIsTheLargest4By3AreaThatFits) {
  Emulator kitty;
  START_KITTY_OR_SKIP(kitty, (std::vector<std::string>{(bin_dir / "picture_hold").string(),
                                                       kitty.dir().string(), "3000"}));
  ASSERT_TRUE(kitty.wait_for("size.txt", 60s)) << "the show did not reach its moment in kitty";
  const pc::Frame frame = emulator_run::read_ppm(kitty.dir() / "frame.ppm");
  ASSERT_EQ(frame.width, 640);
  int columns = 0, rows = 0, width_px = 0, height_px = 0;
  std::ifstream(kitty.dir() / "size.txt") >> columns >> rows >> width_px >> height_px;
  ASSERT_GT(columns, 0);
  ASSERT_GT(width_px, 0) << "kitty gives its size in pixels";
  const int cell_w = width_px / columns, cell_h = height_px / rows;
  // The cells above the last row; the largest 4:3 area in them, ending at
  // the far edges of the cells it covers, which are centred.
  const int area_w = columns * cell_w, area_h = (rows - 1) * cell_h;
  const int width = std::min(area_w, area_h * 4 / 3) / 4 * 4, height = width * 3 / 4;
  EXPECT_TRUE(area_w - width < 4 || area_h - height < 3) << width << " x " << height;
  const int span_columns = (width + cell_w - 1) / cell_w,
            span_rows = (height + cell_h - 1) / cell_h;
  const int left = (columns - span_columns) / 2 * cell_w + span_columns * cell_w - width;
  const int top = (rows - 1 - span_rows) / 2 * cell_h + span_rows * cell_h - height;
  // kitty shows what it was sent a moment later: looked at until it
  // does.  Its smooth scaling keeps the match below a sixel's dot for dot;
  // the same picture 3 % taller (as cells rounded up would make it)
  // matches worse.
  double best = -1, taller = -1;
  for (int look = 0; look < 50 && best <= 0.95; ++look) {
    if (look) std::this_thread::sleep_for(200ms);
    const pc::Frame shot = window_shot(title);
    if (shot.pixels.empty()) continue;
    const double c = emulator_run::correlation(shot, left, top, frame, width, height);
    if (c > best) {
      best = c;
      taller = emulator_run::correlation(shot, left, top, frame, width, height * 103 / 100);
    }
  }
  EXPECT_GT(best, 0.9) << "the picture in kitty at " << left << "," << top << ", " << width << " x "
                       << height << " (cells of " << cell_w << " x " << cell_h << ")";
  EXPECT_GT(best, taller);
}

}  // namespace
