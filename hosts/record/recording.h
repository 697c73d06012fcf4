// A recording of a run as a video with its sound (--record=FILE): it
// follows program time as the machine passes it, so that every display
// frame is taken at its own time with the state the screen had then, and
// the sound is pulled sample for sample as a WAV recording pulls it.  The
// same key script gives the same pictures with either clock (and the same
// sound, but for the music decoder's least step in a few samples, which
// depends on the size of the pieces it is asked for).
//
// The file is written under a temporary name in its directory and takes its
// name only when it is whole (the container's trailer written): a run ended
// by a signal finishes it as any other end does; a failed write leaves no
// file, and the run ends with hosts::audio::RecordingError.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "pc/host.h"
#include "pc/machine.h"

namespace hosts::record {

// How long the screen the run left stays in the recording after the end,
// so that the last picture can be seen.
inline constexpr std::uint64_t end_hold_us = 2000000;

class Recording : public pc::TimeObserver, public pc::AudioOut {
 public:
  // Ends the recording with the screen the run left (held for end_hold_us)
  // and gives the file its name.  False with the reason when that failed (a
  // failure already thrown as a RecordingError is not reported again; its
  // file is gone).  Idempotent.
  virtual bool finish(const pc::Machine& machine, std::string* error) = 0;
  // Drops the file: nothing of the run is to be kept.
  virtual void discard() = 0;
  // Whether to keep a progress line on standard error (when it is a
  // terminal): for a host that shows nothing.
  virtual void show_progress(bool on) = 0;
  // Where the recorded sound is played as well, as it is recorded (the
  // host's sound device, on the real clock); nullptr: nowhere.
  virtual void play_on(pc::AudioOut* device) = 0;
};

struct RecordingOptions {
  bool eight_dot = false;  // text mode in 8-dot cells, as the window shows it then
};

// Starts a recording into `path` (.mkv, .mp4 or .webm): the file is made and
// its header written.  nullptr with the reason in `error` when it cannot
// be (an unknown extension, a directory that cannot be written, a build
// without the encoders).
std::unique_ptr<Recording> make_recording(const std::filesystem::path& path,
                                          const RecordingOptions& options, std::string* error);

}  // namespace hosts::record
