// The seam between a run and the video file it is recorded into: the
// recording hands over each picture once, when it comes on screen, and the
// sound in blocks as program time passes; the encoder makes the file of the
// format its name asks for.  FFmpeg's libraries do the encoding where the
// build has them (ffmpeg_encoder.cpp), else no_encoder.cpp says that this
// build cannot record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "pc/renderer.h"

namespace hosts::record {

enum class Format {
  mkv,   // lossless: FFV1 pictures at their own times, FLAC sound at the kit's rate
  mp4,   // H.264 (yuv420p) at 60 frames a second, AAC
  webm,  // VP9 at 60 frames a second, Opus
};

// The format a file name asks for, by its extension (any case); none for others.
std::optional<Format> format_of(const std::filesystem::path& path);

// What the file is made of.
struct EncoderSpec {
  Format format = Format::mkv;
  // The size of the recording's picture before scaling: the text mode's
  // (720 x 400, or 640 x 400 with 8-dot cells).  Every frame is drawn to
  // fill it, as the monitor fills its 4:3 screen with either mode.
  int width = 720, height = 400;
  int sound_rate_hz = 10000;  // the samples handed to sound()
};

class Encoder {
 public:
  virtual ~Encoder() = default;
  // `frame` is on screen from `at_us` of program time until the next
  // picture's time; times only grow.
  virtual void picture(const pc::Frame& frame, std::uint64_t at_us) = 0;
  // The next `count` samples (mono, at the spec's rate) of the sound that
  // runs from program time 0.
  virtual void sound(const std::int16_t* samples, std::size_t count) = 0;
  // The recording ends at `end_us`: the last picture lasts until then, the
  // encoders are drained and the container's trailer written.  Nothing is
  // written after it.
  virtual void finish(std::uint64_t end_us) = 0;
};

// Whether this build can record at all.
bool can_record();

// An encoder writing into `file`, a new regular file open for writing at
// its start (the caller closes it after finish); `name` is the file's name
// for messages.  Throws hosts::audio::RecordingError (with the name and the
// reason) when a write fails, at once or on any later call.
std::unique_ptr<Encoder> make_encoder(const EncoderSpec& spec, std::FILE* file,
                                      const std::string& name);

}  // namespace hosts::record
