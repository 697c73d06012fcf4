// What recording the intro's default show costs: the show run headless on
// the virtual clock into a video file as scripts/record-show makes it, for
// each format; the wall time as a fraction of the show's program time and
// the file's size per minute of it.  A measurement, not a test.
//
//   record_show [SHOW_MS [FORMAT...]]    default: the whole show, as scripts/record-show
//                                        plays it, as mp4, mkv and webm
// Prints one line per format: format, program_s, wall_s, fraction, bytes, mb_per_min.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "hosts/headless.h"
#include "hosts/record/encoder.h"
#include "hosts/record/recording.h"
#include "intro/block.h"
#include "intro/player.h"
#include "pc/keyscript.h"
#include "pc/machine.h"

namespace {

// scripts/record-show's key script: the scroll text once through, then Esc.
constexpr std::uint64_t whole_show_ms = 144000;

int measure(const std::filesystem::path& dir, const char* ext, std::uint64_t show_ms) {
  const std::filesystem::path path = dir / (std::string("show") + ext);
  hosts::HeadlessHost host;
  pc::Machine machine(host, pc::ClockKind::virtual_time);
  std::string error;
  auto rec = hosts::record::make_recording(path, {}, &error);
  if (!rec) {
    std::fprintf(stderr, "record_show: %s\n", error.c_str());
    return 1;
  }
  machine.set_key_script(
      pc::parse_key_script("<wait:" + std::to_string(show_ms) + "> <Esc>", "show"));
  machine.add_time_observer(rec.get());
  machine.set_audio_out(rec.get());
  auto block = std::make_unique<intro::Block>(intro::default_block());
  const auto start = std::chrono::steady_clock::now();
  try {
    intro::play(machine, *block);
  } catch (const pc::ProgramExit&) {
  }
  machine.run_exit_guards();
  machine.remove_time_observer(rec.get());
  if (!rec->finish(machine, &error)) {
    std::fprintf(stderr, "record_show: %s\n", error.c_str());
    return 1;
  }
  const double wall_s =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double program_s =
      static_cast<double>(machine.clock().now_us() + hosts::record::end_hold_us) / 1e6;
  const auto bytes = std::filesystem::file_size(path);
  std::printf("%s program_s %.1f wall_s %.2f fraction %.3f bytes %llu mb_per_min %.1f\n", ext + 1,
              program_s, wall_s, wall_s / program_s, static_cast<unsigned long long>(bytes),
              static_cast<double>(bytes) / 1e6 / (program_s / 60));
  std::filesystem::remove(path);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!hosts::record::can_record()) {
    std::fprintf(stderr, "record_show: this build cannot record\n");
    return 1;
  }
  const std::uint64_t show_ms = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : whole_show_ms;
  const std::filesystem::path dir = std::filesystem::temp_directory_path();
  std::vector<std::string> formats{"mp4", "mkv", "webm"};
  if (argc > 2) formats.assign(argv + 2, argv + argc);
  for (const std::string& f : formats)
    if (int code = measure(dir, ("." + f).c_str(), show_ms)) return code;
  return 0;
}
