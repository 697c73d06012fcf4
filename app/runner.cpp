// The boot of every program: the command line, the host, the machine, the
// key script, the run, the snapshots and the end.
//
// Exit codes (pc/exit_codes.h): the program's own (0, 1, a run-time error
// number, 255 after Ctrl+Break or the end of the key script); 2 for bad
// input on the command line before anything runs; 70 when the port itself
// fails (an unexpected internal error) or an output of the port cannot be
// written (the recording, a snapshot): the message is on standard error,
// the guards have run.
#include "app/runner.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <system_error>

#include "app/data_files.h"
#include "app/door_setup.h"
#include "app/options.h"
#include "app/snapshot.h"
#include "hosts/audio/wav_out.h"
#include "hosts/factory.h"
#include "hosts/record/recording.h"
#include "pc/exit_codes.h"
#include "pc/machine.h"
#include "pc/quoted.h"
#include "platform/signals.h"
#include "platform/utf8.h"

#ifndef BBS_VERSION
#define BBS_VERSION "unknown"
#endif

namespace app {
namespace {

constexpr int exit_usage = pc::exit_code::usage;
constexpr int exit_internal = pc::exit_code::internal;

// Takes the snapshots asked for at a time, as program time passes: the state
// all through a span is the state at its start.
class TimedSnapshots : public pc::TimeObserver {
 public:
  TimedSnapshots(std::vector<SnapshotRequest> requests, pc::RenderOptions render,
                 std::vector<std::string>& messages)
      : pending_(std::move(requests)), render_(render), messages_(messages) {}

  void time_passing(const pc::Machine& machine, std::uint64_t from_us,
                    std::uint64_t to_us) override {
    for (auto it = pending_.begin(); it != pending_.end();) {
      std::uint64_t at_us = *it->at_ms * 1000;
      if (at_us >= from_us && at_us < to_us) {
        take(machine.vga(), pc::Clock::frame_at(at_us), *it);
        it = pending_.erase(it);
      } else {
        ++it;
      }
    }
  }

  // At the end of the run: the state at its last instant is the final one;
  // later times never came.
  void finish(const pc::Machine& machine) {
    std::uint64_t end_us = machine.clock().now_us();
    for (const SnapshotRequest& r : pending_) {
      if (*r.at_ms * 1000 <= end_us) {
        take(machine.vga(), machine.clock().frame(), r);
      } else {
        messages_.push_back("snapshot " + r.spelled + " not taken: the run ended at " +
                            std::to_string(end_us / 1000) + " ms of program time");
      }
    }
    pending_.clear();
  }

  void take(const pc::Vga& vga, std::uint64_t frame, const SnapshotRequest& r) {
    std::string error;
    if (!write_snapshot(vga, frame, platform::path_of(r.path), &error, render_)) {
      messages_.push_back("snapshot " + r.spelled + ": " + error);
      failed_ = true;
    }
  }

  // Whether a snapshot asked for could not be written.
  bool failed() const { return failed_; }

 private:
  bool failed_ = false;
  std::vector<SnapshotRequest> pending_;
  pc::RenderOptions render_;
  std::vector<std::string>& messages_;
};

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The files a run reads: the key script, those its own options name, and
// its tunes in the current directory and in the data directory the programs
// look in, whatever the case of their names.
std::vector<std::filesystem::path> inputs_of(const ProgramInfo& info, const RunOptions& o) {
  std::vector<std::filesystem::path> inputs;
  if (!o.given.keys_file.empty()) inputs.push_back(platform::path_of(o.given.keys_file));
  for (const ProgramOption& option : info.options)
    if (option.existing_file && !option.value->empty())
      inputs.push_back(platform::path_of(*option.value));
  for (const std::filesystem::path& dir : {std::filesystem::path("."), data_files::first_dir()}) {
    std::error_code ec;
    if (dir.empty()) continue;
    for (auto it = std::filesystem::directory_iterator(dir, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
      const std::string name = lower(platform::utf8_of(it->path().filename()));
      for (const std::string& tune : info.tunes)
        if (name == lower(tune)) inputs.push_back(it->path());
    }
  }
  return inputs;
}

// A recording to FILE.wav, opened with the other checks of the command line.
// A recording that is one of the run's inputs (by any name or link) would
// destroy it before it is read: refused.
std::unique_ptr<hosts::audio::WavRecording> open_recording(const ProgramInfo& info,
                                                           const RunOptions& o) {
  if (o.audio != AudioChoice::record) return nullptr;
  for (const std::filesystem::path& input : inputs_of(info, o)) {
    std::error_code ec;
    if (std::filesystem::equivalent(platform::path_of(o.recording), input, ec))
      throw UsageError("--audio=" + o.recording + ": it is " + platform::utf8_of(input) +
                       ", an input of this run");
  }
  std::string error;
  auto wav = hosts::audio::make_wav_out(platform::path_of(o.recording), &error);
  if (!wav) throw UsageError("--audio=" + o.recording + ": cannot record to this file: " + error);
  return wav;
}

// A recording of the run as a video (--record), refused as the WAV
// recording is when it is one of the run's inputs.
std::unique_ptr<hosts::record::Recording> open_video_recording(const ProgramInfo& info,
                                                               const RunOptions& o) {
  if (o.video_recording.empty()) return nullptr;
  for (const std::filesystem::path& input : inputs_of(info, o)) {
    std::error_code ec;
    if (std::filesystem::equivalent(platform::path_of(o.video_recording), input, ec))
      throw UsageError("--record=" + o.video_recording + ": it is " + platform::utf8_of(input) +
                       ", an input of this run");
  }
  hosts::record::RecordingOptions options;
  options.eight_dot = o.host.eight_dot;  // as the window shows it
  std::string error;
  auto video = hosts::record::make_recording(platform::path_of(o.video_recording), options, &error);
  if (!video) throw UsageError("--record=" + o.video_recording + ": " + error);
  return video;
}

// What the command line asked for, and the host and recordings it opened.
struct Setup {
  RunOptions options;
  std::unique_ptr<hosts::audio::WavRecording> recording;
  std::unique_ptr<hosts::record::Recording> video;
  std::unique_ptr<pc::Host> host;
};

// Opens the recording and then the host: a bad recording file ends the run
// before a window opens, and a host that cannot run leaves no recording.
void open_outputs(const ProgramInfo& info, Setup& s) {
  RunOptions& o = s.options;
  s.recording = open_recording(info, o);
  s.video = open_video_recording(info, o);
  if (o.host.title.empty()) o.host.title = info.name;  // the window's title
  std::string error;
  s.host = hosts::make_host(o.host, &error);
  if (s.host) {
    // A long recording on a host that shows nothing says how far it is.
    if (s.video) s.video->show_progress(s.host->default_clock() == pc::ClockKind::virtual_time);
    return;
  }
  drop_empty_run_dir(o);
  if (s.video) s.video->discard();
  if (s.recording) {
    s.recording->finish(nullptr);
    s.recording.reset();
    std::error_code ec;
    std::filesystem::remove(platform::path_of(o.recording), ec);  // nothing was recorded
  }
  if (o.host.door.on) throw UsageError("--door: " + error);
  throw UsageError("--video=" + std::string(hosts::word_of(hosts::video_words, o.host.video)) +
                   ": " + error);
}

// CLI::ExistingFile's check, with the name read as UTF-8 on every system.
const CLI::Validator existing_file(
    [](std::string& name) -> std::string {
      std::error_code ec;
      const std::filesystem::file_type type =
          std::filesystem::status(platform::path_of(name), ec).type();
      if (type == std::filesystem::file_type::not_found || type == std::filesystem::file_type::none)
        return "File does not exist: " + name;
      if (type == std::filesystem::file_type::directory)
        return "File is actually a directory: " + name;
      return {};
    },
    "FILE");

// Reads the command line and opens the outputs.  An exit code when the run
// ends here: --help and --version, or bad input (one line, exit code 2).
std::optional<int> set_up(int argc, char** argv, const ProgramInfo& info, Setup& s) {
  CLI::App cli(info.summary, info.name);
  cli.allow_windows_style_options(false);  // a word with a slash is a path on every system
  cli.set_version_flag("--version", info.name + " " + BBS_VERSION);
  platform::ignore_write_signals();
  add_shared_options(cli, s.options);
  for (const ProgramOption& option : info.options) {
    CLI::Option* o = cli.add_option(option.name, *option.value, option.help);
    if (option.existing_file) o->check(existing_file);
    if (!option.choices.empty()) o->check(CLI::IsMember(option.choices));
  }
  if (!info.footer.empty()) cli.footer(info.footer);
  try {
    refuse_empty_values(argc, argv);
    cli.parse(argc, argv);
    finish_options(s.options);
    if (info.load_inputs) info.load_inputs();
    open_outputs(info, s);
  } catch (const CLI::Success& e) {
    return cli.exit(e);  // --help, --version
  } catch (const CLI::ParseError& e) {
    std::cerr << info.name << ": " << pc::printable_message(e.what()) << " (see --help)\n";
    return exit_usage;
  } catch (const UsageError& e) {
    std::cerr << info.name << ": " << pc::printable_message(e.what()) << "\n";
    return exit_usage;
  }
  return std::nullopt;
}

// Runs the program on the machine; returns its exit code, with what went
// wrong in `messages`.
int run_program(pc::Machine& machine, const ProgramInfo& info, Setup& s,
                std::vector<std::string>& messages) {
  try {
    pc::AudioOut* out = nullptr;
    switch (sound_destination(s.options.audio, s.recording != nullptr, s.video != nullptr)) {
      case SoundDestination::nowhere:
        break;
      case SoundDestination::wav_recording:
        out = s.recording.get();
        break;
      case SoundDestination::video_recording:
        out = s.video.get();
        break;
      case SoundDestination::host_device:
        out = s.host->audio();
        break;
    }
    machine.set_audio_out(out);
    info.run(machine);
  } catch (const pc::ProgramExit& e) {
    return e.code;
  } catch (const UsageError& e) {
    messages.push_back(e.what());
    return exit_usage;
  } catch (const hosts::audio::RecordingError& e) {
    messages.push_back(e.what());
    return exit_internal;
  } catch (const std::exception& e) {
    messages.push_back(std::string("internal error: ") + e.what());
    return exit_internal;
  } catch (...) {
    messages.push_back("internal error");
    return exit_internal;
  }
  return 0;
}

// Hands the end to the host; a failure there is the port's own.
int finish_host(pc::Machine& machine, pc::Host& host, int code,
                std::vector<std::string>& messages) {
  try {
    host.finish(machine, code);
  } catch (const std::exception& e) {
    messages.push_back(std::string("internal error: ") + e.what());
    if (code == 0) code = exit_internal;
  }
  return code;
}

void report(const std::string& name, const pc::Machine& machine,
            const std::vector<std::string>& messages) {
  auto line = [&](const std::string& m) {
    std::cerr << name << ": " << pc::printable_message(m) << "\n";
  };
  if (!machine.exit_reason.empty()) line(machine.exit_reason);
  for (const std::string& n : machine.notes) line(n);
  for (const std::string& m : messages) line(m);
}

}  // namespace

int run_main(int argc, char** argv, const ProgramInfo& info) {
  Setup s;
  if (std::optional<int> code = set_up(argc, argv, info, s)) return *code;
  RunOptions& o = s.options;

  pc::Machine machine(*s.host, o.clock.value_or(s.host->default_clock()));
  machine.program_name = info.name;
  machine.dos().set_program_dir(data_files::first_dir());
  if (o.host.door.on) machine.dos().set_current_dir(platform::path_of(o.host.door.run_dir));
  if (o.keys) machine.set_key_script(std::move(*o.keys));

  std::vector<std::string> messages;
  std::vector<SnapshotRequest> at_exit, timed;
  for (SnapshotRequest& r : o.snapshots) (r.at_ms ? timed : at_exit).push_back(std::move(r));
  pc::RenderOptions render;
  render.eight_dot_cells = o.host.eight_dot;  // as the window shows it
  TimedSnapshots snapshots(std::move(timed), render, messages);
  machine.add_time_observer(&snapshots);
  if (s.video) {
    machine.add_time_observer(s.video.get());
    // On the real clock the sound is heard as it is recorded.
    if (o.audio == AudioChoice::automatic && machine.clock().kind() == pc::ClockKind::real)
      s.video->play_on(s.host->audio());
  }

  int code = run_program(machine, info, s, messages);

  // The end: guards first, then the screens as the run left them, then the
  // recording, then the host.
  machine.run_exit_guards();
  machine.remove_time_observer(&snapshots);
  if (s.video) machine.remove_time_observer(s.video.get());
  snapshots.finish(machine);
  for (const SnapshotRequest& r : at_exit)
    snapshots.take(machine.vga(), machine.clock().frame(), r);
  machine.set_audio_out(nullptr);
  if (s.recording) {
    std::string error;
    if (!s.recording->finish(&error)) {
      messages.push_back(error);
      code = exit_internal;
    }
    s.recording.reset();
  }
  if (s.video) {
    std::string error;
    if (!s.video->finish(machine, &error)) {
      messages.push_back(error);
      code = exit_internal;
    }
    s.video.reset();
  }
  if (snapshots.failed()) code = exit_internal;
  code = finish_host(machine, *s.host, code, messages);
  report(info.name, machine, messages);
  return code;
}

}  // namespace app
