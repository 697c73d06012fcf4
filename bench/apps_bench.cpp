// Whole applications on the headless host with the virtual clock, in
// process: the wall time of one member (and one board) application from
// the start to Esc, and how much faster than program time it runs; and the
// headless start-up to the first presented frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app_scripts.h"
#include "boardapp/program.h"
#include "hosts/headless.h"
#include "memberapp/program.h"
#include "pc/machine.h"

namespace {

namespace fs = std::filesystem;
using WallClock = std::chrono::steady_clock;

// The headless host noting when the first frame was presented.
class FirstFrameHost : public hosts::HeadlessHost {
 public:
  void present(const pc::Machine& m, std::uint64_t frame) override {
    if (!first_) first_ = WallClock::now();
    hosts::HeadlessHost::present(m, frame);
  }
  std::optional<WallClock::time_point> first_;
};

struct Run {
  double wall_s = 0;
  double program_s = 0;
  double first_frame_s = -1;
};

// One run of `program` with `keys`, in a fresh directory; the tunes come
// from the program directory as in an installed run.
Run run_once(const std::function<void(pc::Machine&)>& program, const std::string& keys) {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("bbs-bench-" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());

  const auto start = WallClock::now();
  FirstFrameHost host;
  pc::Machine machine(host, pc::ClockKind::virtual_time);
  machine.dos().set_current_dir(dir);
  machine.dos().set_program_dir(BBS_TUNE_DIR);
  machine.set_key_script(pc::parse_key_script(keys));
  try {
    program(machine);
  } catch (const pc::ProgramExit&) {
  }
  machine.run_exit_guards();
  Run r;
  r.wall_s = std::chrono::duration<double>(WallClock::now() - start).count();
  r.program_s = static_cast<double>(machine.clock().now_us()) / 1e6;
  if (host.first_) r.first_frame_s = std::chrono::duration<double>(*host.first_ - start).count();
  return r;
}

void report(benchmark::State& state, double wall_s, double program_s) {
  const double n = static_cast<double>(state.iterations());
  state.counters["program_s"] = program_s / n;
  state.counters["speedup"] = wall_s > 0 ? program_s / wall_s : 0;
}

void BM_MemberApplication(benchmark::State& state) {
  const std::string keys = systest::member_keys(1);
  double wall = 0, program = 0;
  for (auto _ : state) {
    const Run r = run_once(memberapp::run, keys);
    wall += r.wall_s, program += r.program_s;
  }
  report(state, wall, program);
}
BENCHMARK(BM_MemberApplication)->Unit(benchmark::kMillisecond)->UseRealTime();

// From nothing to the first frame on the display: the device prompt.
void BM_HeadlessStartup(benchmark::State& state) {
  for (auto _ : state) {
    const Run r = run_once(memberapp::run, "");
    state.SetIterationTime(r.first_frame_s >= 0 ? r.first_frame_s : r.wall_s);
  }
}
BENCHMARK(BM_HeadlessStartup)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_BoardApplication(benchmark::State& state) {
  const std::string keys = systest::board_keys(1);
  double wall = 0, program = 0;
  for (auto _ : state) {
    const Run r = run_once(boardapp::run, keys);
    wall += r.wall_s, program += r.program_s;
  }
  report(state, wall, program);
}
BENCHMARK(BM_BoardApplication)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
