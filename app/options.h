// The shared command line: the options every program takes, parsed and
// checked before anything runs.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/usage_error.h"
#include "hosts/host_options.h"
#include "pc/clock.h"
#include "pc/keyscript.h"

namespace CLI {
class App;
}

namespace app {

struct SnapshotRequest {
  std::string path;
  std::optional<std::uint64_t> at_ms;  // none: at the end of the run
  std::string spelled;                 // as given, for messages
};

// Where the sound devices play.
enum class AudioChoice { automatic, none, record };

struct RunOptions {
  hosts::HostOptions host;
  AudioChoice audio = AudioChoice::automatic;
  std::string recording;                           // the FILE.wav of AudioChoice::record, as given
  std::string video_recording;                     // --record=FILE (.mkv, .mp4, .webm); empty: none
  std::optional<pc::ClockKind> clock;              // none: the host's own
  std::optional<std::vector<pc::ScriptKey>> keys;  // none: no key script
  std::vector<SnapshotRequest> snapshots;

  // As given, for finish_options to check and read.
  struct Given {
    std::string audio = "auto";
    std::string keys_file;
    std::vector<std::string> snapshots;
    std::string door;      // the drop file
    std::string door_dir;  // where door runs keep their files
    int door_socket = -1;  // --door-socket: a connection with no drop file
    std::string door_caller = "Guest";
    int door_minutes = 60;
    std::string door_size;     // COLSxROWS
    bool door_telnet = false;  // --door-telnet given
  } given;
};

// Where a run's sound goes: the WAV recording takes it whole; otherwise,
// with sound on, the video recording or else the host's own device (asked
// for only then, so --audio=none never opens it).
enum class SoundDestination { nowhere, wav_recording, video_recording, host_device };
SoundDestination sound_destination(AudioChoice audio, bool wav_recording, bool video_recording);

// Adds the shared options and the host options to `cli`, writing into `o`.
void add_shared_options(CLI::App& cli, RunOptions& o);

// After parsing: checks the snapshot requests and the audio choice, and
// reads and parses the key script.  Throws UsageError.
void finish_options(RunOptions& o);

// Before parsing: "--keys=" with nothing after the "=" is an error, not a
// request for the next argument.  Throws UsageError.
void refuse_empty_values(int argc, char** argv);

// "FILE[@MS]" as a snapshot request; throws UsageError for an unknown type
// or a time that is not a whole number of milliseconds.
SnapshotRequest parse_snapshot(const std::string& spec);

}  // namespace app
