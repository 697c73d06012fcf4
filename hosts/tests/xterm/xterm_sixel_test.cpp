// The intro's picture as sixels in Debian's xterm on a virtual display: the
// terminal host, choosing its pictures by the terminal's answers, shows the
// show held at a moment, and a screenshot of xterm's window there is the
// renderer's frame of that moment at the picture's size (compared by the
// correlation of their light, not pixel for pixel).  Skips without xterm.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "hosts/terminal/pixel_image.h"
#include "hosts/tests/xterm/x11_window.h"
#include "hosts/tests/xvfb/xvfb_env.h"
#include "pc/renderer.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path bin_dir = BBS_BIN_DIR;
constexpr const char* title = "bbs-xterm-sixel";

bool on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string p = path ? path : "";
  for (std::size_t i = 0; i <= p.size();) {
    std::size_t j = p.find(':', i);
    if (j == std::string::npos) j = p.size();
    if (access((p.substr(i, j - i) + "/" + name).c_str(), X_OK) == 0) return true;
    i = j + 1;
  }
  return false;
}

pc::Frame read_ppm(const fs::path& file) {
  pc::Frame f;
  std::ifstream in(file, std::ios::binary);
  std::string magic;
  int max = 0;
  in >> magic >> f.width >> f.height >> max;
  in.get();
  if (magic != "P6" || max != 255 || f.width <= 0 || f.height <= 0) return {};
  f.pixels.resize(static_cast<std::size_t>(f.width) * f.height);
  for (std::uint32_t& p : f.pixels) {
    unsigned char rgb[3] = {};
    in.read(reinterpret_cast<char*>(rgb), 3);
    p = static_cast<std::uint32_t>(rgb[0] << 16 | rgb[1] << 8 | rgb[2]);
  }
  return in ? f : pc::Frame{};
}

double light(std::uint32_t rgb) {
  return (2.0 * (rgb >> 16 & 255) + 5.0 * (rgb >> 8 & 255) + (rgb & 255)) / 8;
}

// The correlation of the light of `shot`'s w x h pixels at (left, top) with
// the renderer's frame scaled to w x h (nearest dot of the 320 x 400).
double correlation(const pc::Frame& shot, int left, int top, const pc::Frame& frame, int w, int h) {
  if (left < 0 || top < 0 || left + w > shot.width || top + h > shot.height) return -1;
  double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double a = light(shot.at(left + x, top + y));
      const double b = light(frame.at(2 * (x * 320 / w), y * 400 / h));
      sa += a, sb += b, saa += a * a, sbb += b * b, sab += a * b;
    }
  }
  const double n = static_cast<double>(w) * h;
  const double cov = sab - sa * sb / n, va = saa - sa * sa / n, vb = sbb - sb * sb / n;
  return va > 0 && vb > 0 ? cov / std::sqrt(va * vb) : 0;
}

TEST(XtermSixel, TheShowsPictureIsShownInRealPixels) {
  if (!xvfb_env::skip_reason.empty()) GTEST_SKIP() << xvfb_env::skip_reason;
  if (!on_path("xterm")) GTEST_SKIP() << "xterm is needed (Debian package xterm)";
  const fs::path dir = fs::temp_directory_path() / ("bbs-xterm-" + std::to_string(getpid()));
  fs::create_directories(dir);
  // A VT340 with 256 colour registers, the server's own 6 x 13 font, no
  // border or scroll bar: 660 x 520 pixels of cells, room for 640 x 480.
  const pid_t xterm = fork();
  ASSERT_GE(xterm, 0);
  if (xterm == 0) {
    for (const char* name : {"COLORTERM", "SSH_CONNECTION", "SSH_CLIENT", "SSH_TTY"})
      unsetenv(name);
    const std::string helper = (bin_dir / "picture_hold").string();
    execlp("xterm", "xterm", "-ti", "vt340", "-xrm", "XTerm*numColorRegisters: 256", "-fn", "fixed",
           "-b", "0", "+sb", "-geometry", "110x40+0+0", "-T", title, "-e", helper.c_str(),
           dir.c_str(), "3000", static_cast<char*>(nullptr));
    _exit(127);
  }
  struct Cleanup {
    pid_t pid;
    fs::path dir;
    ~Cleanup() {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
      std::error_code ignored;
      fs::remove_all(dir, ignored);
    }
  } cleanup{xterm, dir};

  // The show reaches its moment.
  const auto give_up = std::chrono::steady_clock::now() + 60s;
  while (!fs::exists(dir / "size.txt")) {
    ASSERT_EQ(waitpid(xterm, nullptr, WNOHANG), 0) << "xterm ended before the moment";
    ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "the show did not reach its moment";
    std::this_thread::sleep_for(100ms);
  }
  const pc::Frame frame = read_ppm(dir / "frame.ppm");
  ASSERT_EQ(frame.width, 640);
  int columns = 0, rows = 0, width_px = 0, height_px = 0;
  std::ifstream(dir / "size.txt") >> columns >> rows >> width_px >> height_px;
  ASSERT_EQ(columns, 110);
  ASSERT_EQ(rows, 40);
  ASSERT_GT(width_px, 0) << "xterm gives its size in pixels";
  const int cell_w = width_px / columns, cell_h = height_px / rows;

  // Where the picture goes: 4:3 in the cells above the last row, from the
  // top left of a cell, centred by whole cells.
  const hosts::terminal::PictureSize size =
      hosts::terminal::fit_picture(columns * cell_w, (rows - 1) * cell_h);
  EXPECT_EQ(size.width, 640);
  const int span_columns = (size.width + cell_w - 1) / cell_w;
  const int span_rows = (size.height + cell_h - 1) / cell_h;
  const int left = (columns - span_columns) / 2 * cell_w;
  const int top = (rows - 1 - span_rows) / 2 * cell_h;

  // xterm shows what it was sent a moment later: looked at until it does.
  double best = -1;
  for (int look = 0; look < 50 && best <= 0.9; ++look) {
    if (look) std::this_thread::sleep_for(200ms);
    const pc::Frame shot = window_shot(title);
    if (!shot.pixels.empty()) best = correlation(shot, left, top, frame, size.width, size.height);
  }
  EXPECT_GT(best, 0.9) << "the picture in xterm at " << left << "," << top << ", " << size.width
                       << " x " << size.height;
}

}  // namespace
