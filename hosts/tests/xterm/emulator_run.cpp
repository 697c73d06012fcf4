/*
 * Forks an emulator, watches it through files appearing in its scratch folder, and scores
 * screenshots against a rendered frame read back from a P6 file. The folder exists from
 * construction, so its path can go into the arguments given to start(). The process id ties the
 * rest together: running() clears it once the child is reaped, and wait_for() and the destructor
 * rely on that.
 */
#include "hosts/tests/xterm/emulator_run.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace emulator_run {

namespace fs = std::filesystem;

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
  // Takes exactly the one whitespace byte after 255; skipping more could swallow pixel bytes that
  // look like blanks.
  in.get();
  if (magic != "P6" || max != 255 || f.width <= 0 || f.height <= 0) return {};
  f.pixels.resize(static_cast<std::size_t>(f.width) * f.height);
  for (std::uint32_t& p : f.pixels) {
    unsigned char rgb[3] = {};
    in.read(reinterpret_cast<char*>(rgb), 3);
    p = static_cast<std::uint32_t>(rgb[0] << 16 | rgb[1] << 8 | rgb[2]);
  }
  // A file cut short fails the stream, so it gives an empty frame too.
  return in ? f : pc::Frame{};
}

namespace {

double light(std::uint32_t rgb) {
  return (2.0 * (rgb >> 16 & 255) + 5.0 * (rgb >> 8 & 255) + (rgb & 255)) / 8;
}

}  // namespace

double correlation(const pc::Frame& shot, int left, int top, const pc::Frame& frame, int w, int h) {
  if (left < 0 || top < 0 || left + w > shot.width || top + h > shot.height) return -1;
  double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double a = light(shot.at(left + x, top + y));
      // Picks the left pixel of each doubled dot: with w = 960, x = 959 gives dot 319, pixel 638.
      const double b = light(frame.at(2 * (x * 320 / w), y * 400 / h));
      sa += a, sb += b, saa += a * a, sbb += b * b, sab += a * b;
    }
  }
  const double n = static_cast<double>(w) * h;
  const double cov = sab - sa * sb / n, va = saa - sa * sa / n, vb = sbb - sb * sb / n;
  // A single flat colour has no variance, so it scores 0 instead of dividing by zero.
  return va > 0 && vb > 0 ? cov / std::sqrt(va * vb) : 0;
}

Emulator::Emulator() {
  static int count = 0;
  dir_ = fs::temp_directory_path() /
         ("bbs-emulator-" + std::to_string(getpid()) + "-" + std::to_string(++count));
  fs::create_directories(dir_);
}

void Emulator::start(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  pid_ = fork();
  if (pid_ == 0) {
    for (const char* name : {"COLORTERM", "SSH_CONNECTION", "SSH_CLIENT", "SSH_TTY", "TMUX", "STY"})
      unsetenv(name);
    // putenv keeps the pointer, so the strings must last until execvp; the child's copy of `env`
    // does.
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only when execvp fails; _exit keeps the child from running the test process's exit
    // handlers.
    _exit(127);
  }
}

Emulator::~Emulator() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
}

bool Emulator::running() {
  if (pid_ <= 0) return false;
  if (waitpid(pid_, nullptr, WNOHANG) == 0) return true;
  // The child is reaped, so its id may be reused and must not be signalled later.
  pid_ = -1;
  return false;
}

bool Emulator::wait_for(const std::string& name, std::chrono::milliseconds limit) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  while (!fs::exists(dir_ / name)) {
    // Looks once more, as the file may have appeared just before the emulator ended.
    if (!running() || std::chrono::steady_clock::now() >= give_up) return fs::exists(dir_ / name);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

}  // namespace emulator_run
