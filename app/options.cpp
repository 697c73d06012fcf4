// The shared command line.
#include "app/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace app {
namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

bool all_digits(const std::string& s) {
  return !s.empty() &&
         std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

}  // namespace

void add_shared_options(CLI::App& cli, RunOptions& o) {
  cli.add_option("--video", o.host.video,
                 "Where the screen goes: auto (a window with a display, else the terminal on a "
                 "tty, else none), "
                 "window, terminal or none")
      ->check(CLI::IsMember({"auto", "window", "terminal", "none"}))
      ->default_str("auto");
  cli.add_option("--audio", o.audio,
                 "Where sound goes: auto (the host's device), none, or FILE.wav to record the mix")
      ->default_str("auto");
  cli.add_option("--clock", o.clock,
                 "real (the original pace) or virtual (as fast as it goes; the default headless)")
      ->check(CLI::IsMember({"real", "virtual"}));
  cli.add_option("--keys", o.keys_file,
                 "Key script that drives the keyboard (live input is then off)");
  cli.add_option("--snapshot", o.snapshot_args,
                 "FILE[@MS]: the screen at the end, or at MS ms of program time (.png, .txt, "
                 ".bin); repeatable");

  const std::string host_group = "Host options";
  cli.add_option("--scale", o.host.scale, "Window: N times 640 x 480 (0: as large as fits)")
      ->check(CLI::NonNegativeNumber)
      ->group(host_group);
  cli.add_flag("--no-hold", o.host.no_hold,
               "Window: end at once instead of keeping the final screen")
      ->group(host_group);
  cli.add_flag("--eight-dot", o.host.eight_dot,
               "Window and snapshots: 8-dot text cells (640 x 400)")
      ->group(host_group);
  cli.add_option("--colors", o.host.colors, "Terminal colours: auto, 24bit, 256, 16 or palette")
      ->check(CLI::IsMember({"auto", "24bit", "256", "16", "palette"}))
      ->group(host_group);
  cli.add_option("--charset", o.host.charset, "Terminal output: utf8 or cp437")
      ->check(CLI::IsMember({"utf8", "cp437"}))
      ->group(host_group);
}

SnapshotRequest parse_snapshot(const std::string& spec) {
  SnapshotRequest r;
  r.spelled = spec;
  r.path = spec;
  std::size_t at = spec.rfind('@');
  if (at != std::string::npos && all_digits(spec.substr(at + 1))) {
    std::string ms = spec.substr(at + 1);
    if (ms.size() > 12) throw UsageError("--snapshot " + spec + ": time out of range");
    r.at_ms = std::stoull(ms);
    r.path = spec.substr(0, at);
  }
  std::string ext = lower(std::filesystem::path(r.path).extension().string());
  if (r.path.empty() || (ext != ".png" && ext != ".txt" && ext != ".bin")) {
    throw UsageError("--snapshot " + spec + ": the file must end in .png, .txt or .bin");
  }
  return r;
}

void finish_options(RunOptions& o) {
  for (const std::string& s : o.snapshot_args) o.snapshots.push_back(parse_snapshot(s));

  std::string audio = lower(o.audio);
  bool wav = audio.size() > 4 && audio.compare(audio.size() - 4, 4, ".wav") == 0;
  if (audio != "auto" && audio != "none" && !wav) {
    throw UsageError("--audio " + o.audio + ": use auto, none or a file ending in .wav");
  }
  if (!wav) o.audio = audio;  // "NONE" is none, not a file name

  if (!o.keys_file.empty()) {
    std::error_code ec;
    if (std::filesystem::is_directory(o.keys_file, ec)) {
      throw UsageError("cannot read key script " + o.keys_file + ": it is a directory");
    }
    std::ifstream in(o.keys_file, std::ios::binary);
    if (!in)
      throw UsageError("cannot read key script " + o.keys_file + ": " + std::strerror(errno));
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
      throw UsageError("cannot read key script " + o.keys_file + ": " + std::strerror(errno));
    try {
      o.keys = pc::parse_key_script(text.str(), o.keys_file);
    } catch (const pc::KeyScriptError& e) {
      throw UsageError(e.what());
    }
    o.host.live_input = false;
  }
}

}  // namespace app
