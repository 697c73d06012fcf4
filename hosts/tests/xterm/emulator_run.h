// Running a terminal emulator on the virtual display for the tests, and
// looking at what it shows: the emulator as a child process (ended at scope
// exit, with its scratch folder), the renderer's frames read back, and how
// well a part of a screenshot matches a frame.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/renderer.h"

namespace emulator_run {

// Whether `name` is an executable on PATH.
bool on_path(const std::string& name);

// A P6 file as a frame; an empty frame when it is not one.
pc::Frame read_ppm(const std::filesystem::path& file);

// The correlation of the light of `shot`'s w x h pixels at (left, top) with
// the renderer's frame scaled to w x h (nearest dot of the 320 x 400); -1
// when the area is not all in the shot.
double correlation(const pc::Frame& shot, int left, int top, const pc::Frame& frame, int w, int h);

// A scratch folder for what runs in an emulator, and the emulator started
// with `argv` (COLORTERM, TMUX, STY and SSH's variables unset, `env`
// added).
class Emulator {
 public:
  Emulator();
  void start(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});
  ~Emulator();
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  // Waits up to `limit` for dir()/name to exist; false when the emulator
  // ended first or the time ran out.
  bool wait_for(const std::string& name, std::chrono::milliseconds limit);
  bool running();

 private:
  pid_t pid_ = -1;
  std::filesystem::path dir_;
};

}  // namespace emulator_run
