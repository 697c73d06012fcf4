// The recording follows program time: for every span the machine passes,
// the display frames that begin in it are drawn from the state the screen
// has all through it, and a picture goes to the encoder only when it
// differs from the one on screen (the blink phases' changes found by
// pc::next_change_frame, so a long wait costs nothing).  The sound is
// pulled as the WAV recording pulls it: after program time t the recording
// holds floor(t * rate / 1e6) samples, silence where nothing played.
#include "hosts/record/recording.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "hosts/audio/wav_out.h"
#include "hosts/record/encoder.h"
#include "hosts/record/live_copy.h"
#include "hosts/record/progress.h"
#include "pc/dir_files.h"
#include "pc/renderer.h"
#include "platform/utf8.h"

namespace hosts::record {
namespace {

class FileRecording final : public Recording {
 public:
  FileRecording(std::unique_ptr<pc::NewFile> file, std::FILE* stream,
                std::unique_ptr<Encoder> encoder, std::string name, const RecordingOptions& options)
      : file_(std::move(file)),
        stream_(stream),
        encoder_(std::move(encoder)),
        name_(std::move(name)),
        progress_(name_) {
    render_.eight_dot_cells = options.eight_dot;
  }
  ~FileRecording() override { discard(); }

  // --- program time ---

  void time_passing(const pc::Machine& machine, std::uint64_t from_us,
                    std::uint64_t to_us) override {
    if (!encoder_) return;
    guarded([&] {
      pictures(machine.vga(), from_us, to_us);
      sound_until(to_us);
    });
    progress_.update(to_us, pictures_);
  }

  bool start(int rate_hz, pc::AudioSource* source) override {
    if (rate_hz != audio::usual_rate_hz) return false;  // the one rate the track has
    source_ = source;
    if (device_ && !device_playing_) device_playing_ = device_->start(rate_hz, &live_);
    return true;
  }
  void stop() override {
    source_ = nullptr;
    stop_device();
  }

  void play_on(pc::AudioOut* device) override {
    stop_device();
    device_ = device;
  }

  // --- the end ---

  bool finish(const pc::Machine& machine, std::string* error) override {
    if (!encoder_) return !failed_ || reported_;
    const std::uint64_t end_us = machine.clock().now_us();
    try {
      // The screen as the run left it (what it drew after its last wait).
      pc::frame_inputs(machine.vga(), machine.clock().frame(), inputs_);
      if (!shown_any_ || inputs_ != shown_) show(end_us);
      source_ = nullptr;  // the hold is silent
      stop_device();
      sound_until(end_us + end_hold_us);
      encoder_->finish(end_us + end_hold_us);
      encoder_.reset();
    } catch (const audio::RecordingError& e) {
      if (error) *error = e.what();
      discard();
      return false;
    }
    progress_.done(end_us, pictures_);
    const bool closed = close_stream();
    if (!closed) {
      if (error) *error = "recording " + name_ + ": cannot write: " + std::strerror(errno);
      discard();
      return false;
    }
    if (pc::FileError e = file_->commit()) {
      if (error) *error = "recording " + name_ + ": cannot write: " + e.reason;
      discard();
      return false;
    }
    return true;
  }

  void show_progress(bool on) override { progress_.show_progress(on); }

  void discard() override {
    stop_device();
    encoder_.reset();
    close_stream();
    file_->discard();
  }

 private:
  // Runs `work`; a failed write ends the recording (no file is left) and
  // the run.
  template <typename Work>
  void guarded(Work work) {
    try {
      work();
    } catch (const audio::RecordingError&) {
      failed_ = reported_ = true;
      discard();
      throw;
    }
  }

  void pictures(const pc::Vga& vga, std::uint64_t from_us, std::uint64_t to_us) {
    std::uint64_t n = pc::Clock::frame_at(from_us);
    if (pc::Clock::frame_start_us(n) < from_us) ++n;
    while (pc::Clock::frame_start_us(n) < to_us) {
      pc::frame_inputs(vga, n, inputs_);
      if (!shown_any_ || inputs_ != shown_) show(pc::Clock::frame_start_us(n));
      const std::optional<std::uint64_t> next = pc::next_change_frame(shown_, n);
      if (!next) break;
      n = *next;
    }
  }

  // The picture of inputs_ comes on screen at `at_us`.
  void show(std::uint64_t at_us) {
    pc::render(inputs_, frame_, render_);
    encoder_->picture(frame_, at_us);
    std::swap(shown_, inputs_);
    shown_any_ = true;
    ++pictures_;
  }

  void sound_until(std::uint64_t t_us) {
    const std::uint64_t target = t_us * audio::usual_rate_hz / 1000000;
    while (samples_ < target) {
      const std::size_t n =
          static_cast<std::size_t>(std::min<std::uint64_t>(target - samples_, block_.size()));
      if (source_ != nullptr)
        source_->render(block_.data(), n);
      else
        std::fill_n(block_.begin(), n, std::int16_t{0});
      if (device_playing_) live_.push(block_.data(), n);
      encoder_->sound(block_.data(), n);
      samples_ += n;
    }
  }

  // Closes the file's stream; false with errno set when what it held back
  // could not be written.
  bool close_stream() {
    if (!stream_) return true;
    const int r = std::fclose(stream_);
    stream_ = nullptr;
    return r == 0;
  }

  void stop_device() {
    if (device_playing_) device_->stop();
    device_playing_ = false;
    live_.clear();
  }

  std::unique_ptr<pc::NewFile> file_;
  std::FILE* stream_;  // the file's, which the encoder writes
  std::unique_ptr<Encoder> encoder_;
  std::string name_;
  Progress progress_;
  pc::RenderOptions render_;
  pc::FrameInputs inputs_, shown_;
  bool shown_any_ = false;
  pc::Frame frame_;
  std::uint64_t pictures_ = 0;
  pc::AudioSource* source_ = nullptr;
  std::uint64_t samples_ = 0;
  std::array<std::int16_t, 4096> block_{};
  pc::AudioOut* device_ = nullptr;  // plays the sound as well
  bool device_playing_ = false;
  // A tenth of a second queued before the device plays; at most a second.
  LiveCopy live_{audio::usual_rate_hz / 10, audio::usual_rate_hz};
  bool failed_ = false;    // a write failed and the file is gone
  bool reported_ = false;  // a RecordingError said so
};

}  // namespace

std::optional<Format> format_of(const std::filesystem::path& path) {
  std::string ext = platform::utf8_of(path.extension());
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".mkv") return Format::mkv;
  if (ext == ".mp4") return Format::mp4;
  if (ext == ".webm") return Format::webm;
  return std::nullopt;
}

std::unique_ptr<Recording> make_recording(const std::filesystem::path& path,
                                          const RecordingOptions& options, std::string* error) {
  auto say = [&](std::string why) {
    if (error) *error = std::move(why);
    return nullptr;
  };
  if (!can_record()) return say("this build cannot record (it has no FFmpeg libraries)");
  const std::optional<Format> format = format_of(path);
  if (!format) return say("the file must end in .mkv, .mp4 or .webm");
  const pc::HeldDir dir(path.parent_path());
  if (!dir.is_open())
    return say("cannot record to this file: " + std::string(std::strerror(dir.open_errno())));
  auto file = std::make_unique<pc::NewFile>();
  if (pc::FileError e = file->create(dir, platform::utf8_of(path.filename())))
    return say("cannot record to this file: " + e.reason);
  std::FILE* stream = file->open_stream();
  if (!stream) return say("cannot record to this file: " + std::string(std::strerror(errno)));
  EncoderSpec spec;
  spec.format = *format;
  pc::RenderOptions render;
  render.eight_dot_cells = options.eight_dot;
  spec.width = pc::text_frame_width(render);
  spec.height = pc::text_frame_height;
  spec.sound_rate_hz = audio::usual_rate_hz;
  try {
    auto encoder = make_encoder(spec, stream, platform::utf8_of(path));
    return std::make_unique<FileRecording>(std::move(file), stream, std::move(encoder),
                                           platform::utf8_of(path), options);
  } catch (const audio::RecordingError& e) {
    std::fclose(stream);
    return say(e.what());
  }
}

}  // namespace hosts::record
