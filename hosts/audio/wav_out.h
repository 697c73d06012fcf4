// An audio output that records into a WAV file and follows program time:
// for every span of program time that passes it pulls exactly that many
// samples, so a recording is as long as the run's program time.
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "pc/host.h"

namespace hosts::audio {

// The rate the kit mixes at (the programs ask for it): a recording's sound
// is at this rate, also for a run that never plays.
inline constexpr int usual_rate_hz = 10000;

// A write of the recording failed (a full disk, the file-size limit): out
// of time_passed() or start(), so that the run ends.  The file on disk is
// left a whole WAV of what was written.
struct RecordingError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class WavRecording : public pc::AudioOut {
 public:
  // Writes what is still due and the final header, and closes the file.
  // False with the reason when that failed (a failure already thrown as a
  // RecordingError is not reported again).  Idempotent; the destructor calls
  // it when nobody did.
  virtual bool finish(std::string* error) = 0;
};

// Creates (or truncates) `path` for a recording; nullptr with the reason in
// `error` when it cannot.  Nothing is written yet: the first write fails
// inside the run.  A FIFO that nobody reads is refused at once instead of
// waiting for a reader.  Into a pipe the header is written once with the
// sizes left open; a pipe that stops taking data is waited for until an
// ending signal comes, and the rest of the recording is then dropped.
std::unique_ptr<WavRecording> make_wav_out(const std::filesystem::path& path,
                                           std::string* error = nullptr);

}  // namespace hosts::audio
