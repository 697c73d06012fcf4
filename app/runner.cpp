// The boot of every program: the command line, the host, the machine, the
// key script, the run, the snapshots and the end.
//
// Exit codes: the program's own (0, 1, a run-time error number, 255 after
// Ctrl+Break or the end of the key script); 2 for bad input on the command
// line before anything runs; 70 when the port itself fails (an unexpected
// internal error: the message is on standard error, the guards have run).
#include "app/runner.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <memory>
#include <system_error>

#include "app/data_files.h"
#include "app/options.h"
#include "app/snapshot.h"
#include "hosts/factory.h"
#include "hosts/headless.h"
#include "hosts/wav_out.h"
#include "pc/machine.h"

#ifndef BBS_VERSION
#define BBS_VERSION "unknown"
#endif

namespace app {
namespace {

constexpr int exit_usage = 2;
constexpr int exit_internal = 70;  // clear of every DOS error number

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
    if (!write_snapshot(vga, frame, r.path, &error, render_))
      messages_.push_back("snapshot " + r.spelled + ": " + error);
  }

 private:
  std::vector<SnapshotRequest> pending_;
  pc::RenderOptions render_;
  std::vector<std::string>& messages_;
};

// A recording to FILE.wav, opened with the other checks of the command line.
std::unique_ptr<pc::AudioOut> open_recording(const RunOptions& o) {
  if (o.audio == "none" || o.audio == "auto") return nullptr;
  auto wav = hosts::make_wav_out(o.audio);
  if (!wav) throw UsageError("--audio=" + o.audio + ": cannot record to this file");
  return wav;
}

}  // namespace

int run_main(int argc, char** argv, const ProgramInfo& info) {
  RunOptions o;
  CLI::App cli(info.summary, info.name);
  cli.set_version_flag("--version", info.name + " " + BBS_VERSION);
  add_shared_options(cli, o);
  if (info.add_options) info.add_options(cli);

  std::unique_ptr<pc::Host> host;
  std::unique_ptr<pc::AudioOut> recording;
  try {
    cli.parse(argc, argv);
    finish_options(o);
    // Before any host: a bad recording file ends the run before a window opens.
    recording = open_recording(o);
    std::string error;
    if (o.host.title.empty()) o.host.title = info.name;  // the window's title
    host = hosts::make_host(o.host, &error);
    if (!host) {
      if (recording) {
        recording.reset();
        std::error_code ec;
        std::filesystem::remove(o.audio, ec);  // nothing was recorded
      }
      throw UsageError("--video=" + o.host.video + ": " + error);
    }
  } catch (const CLI::Success& e) {
    return cli.exit(e);  // --help, --version
  } catch (const CLI::ParseError& e) {
    std::cerr << info.name << ": " << e.what() << " (see --help)\n";
    return exit_usage;
  } catch (const UsageError& e) {
    std::cerr << info.name << ": " << e.what() << "\n";
    return exit_usage;
  }

  bool headless = dynamic_cast<hosts::HeadlessHost*>(host.get()) != nullptr;
  if (headless) hosts::HeadlessHost::catch_signals();
  pc::ClockKind clock = o.clock == "real"      ? pc::ClockKind::real
                        : o.clock == "virtual" ? pc::ClockKind::virtual_time
                        : headless             ? pc::ClockKind::virtual_time
                                               : pc::ClockKind::real;
  pc::Machine machine(*host, clock);
  machine.program_name = info.name;
  machine.dos().set_data_dirs(data_files::search_dirs());
  if (!o.keys_file.empty()) machine.set_key_script(std::move(o.keys));

  std::vector<std::string> messages;
  std::vector<SnapshotRequest> at_exit, timed;
  for (SnapshotRequest& r : o.snapshots) (r.at_ms ? timed : at_exit).push_back(std::move(r));
  pc::RenderOptions render;
  render.eight_dot_cells = o.host.eight_dot;  // as the window shows it
  TimedSnapshots timed_snapshots(std::move(timed), render, messages);
  machine.add_time_observer(&timed_snapshots);

  int code = 0;
  try {
    machine.set_audio_out(recording           ? recording.get()
                          : o.audio == "auto" ? host->audio()
                                              : nullptr);
    info.run(machine);
  } catch (const pc::ProgramExit& e) {
    code = e.code;
  } catch (const UsageError& e) {
    messages.push_back(e.what());
    code = exit_usage;
  } catch (const std::exception& e) {
    messages.push_back(std::string("internal error: ") + e.what());
    code = exit_internal;
  } catch (...) {
    messages.push_back("internal error");
    code = exit_internal;
  }
  machine.run_exit_guards();
  machine.remove_time_observer(&timed_snapshots);
  timed_snapshots.finish(machine);
  for (const SnapshotRequest& r : at_exit)
    timed_snapshots.take(machine.vga(), machine.clock().frame(), r);
  machine.set_audio_out(nullptr);
  recording.reset();  // finishes the recording

  try {
    host->finish(machine, code);
  } catch (const std::exception& e) {
    messages.push_back(std::string("internal error: ") + e.what());
    if (code == 0) code = exit_internal;
  }
  if (!machine.exit_reason.empty()) std::cerr << info.name << ": " << machine.exit_reason << "\n";
  for (const std::string& m : messages) std::cerr << info.name << ": " << m << "\n";
  return code;
}

}  // namespace app
