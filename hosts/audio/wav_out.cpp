// The WAV recording: 16-bit mono PCM at the rate the kit opens the output
// with.  The recording covers program time from 0: after program time t it
// holds floor(t * rate / 1e6) samples, silence where nothing played, so a
// run of T ms gives T * rate / 1000 samples however the time was cut into
// waits.  In a file the header is brought up to date after every write, so
// the file is a whole WAV of what it holds at any moment, a failed write
// included (the file is then kept as NAME.partial).
#include "hosts/audio/wav_out.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/output_file.h"
#include "platform/signals.h"
#include "platform/utf8.h"

namespace hosts::audio {
namespace {

constexpr int default_rate_hz = usual_rate_hz;  // for a run that never plays
constexpr std::size_t header_bytes = 44;

void put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::uint8_t* p, std::uint32_t v) {
  put16(p, static_cast<std::uint16_t>(v));
  put16(p + 2, static_cast<std::uint16_t>(v >> 16));
}

class WavOut final : public WavRecording {
 public:
  WavOut(std::unique_ptr<platform::OutputFile> file, std::string name)
      : file_(std::move(file)), name_(std::move(name)), seekable_(file_->seekable()) {}
  ~WavOut() override { finish(nullptr); }

  bool start(int rate_hz, pc::AudioSource* source) override {
    if (rate_hz_ == 0) rate_hz_ = rate_hz;
    if (rate_hz != rate_hz_) return false;  // one rate per recording
    catch_up(now_us_);                      // silence up to now
    source_ = source;
    return true;
  }

  void stop() override { source_ = nullptr; }

  void time_passed(std::uint64_t /*from_us*/, std::uint64_t to_us) override {
    if (to_us > now_us_) now_us_ = to_us;
    if (rate_hz_ != 0) catch_up(now_us_);
  }

  bool finish(std::string* error) override {
    if (!file_->is_open()) return true;
    source_ = nullptr;
    bool ok = true;
    try {
      catch_up(now_us_);
    } catch (const RecordingError& e) {
      if (error) *error = e.what();
      ok = false;
    }
    if (failed_) ok = ok && reported_;
    // A recording a write failed on is kept beside its name as NAME.partial
    // (a whole WAV of what it holds); an earlier file of the name stays.
    int err = 0;
    if (failed_) {
      file_->close_unfinished();
    } else {
      err = file_->close();
    }
    if (err != 0 && ok && !failed_) {
      if (error) *error = message(err);
      ok = false;
    }
    return ok;
  }

 private:
  int rate() const { return rate_hz_ != 0 ? rate_hz_ : default_rate_hz; }

  std::string message(int err) const {
    return "recording " + name_ + ": cannot write: " + std::strerror(err);
  }

  // Ends the recording at what is on disk, with a header that says so, and
  // throws.  The reason is reported once.
  [[noreturn]] void fail(int err) {
    failed_ = true;
    if (seekable_) {
      const std::uint64_t whole = data_bytes_on_disk_ / 2;  // a half sample is cut off
      samples_ = whole;
      if (file_->truncate(header_bytes + 2 * whole)) write_header();
    }
    reported_ = true;
    throw RecordingError(message(err));
  }

  // Writes samples up to program time t: the source's while it plays, else silence.
  void catch_up(std::uint64_t t_us) {
    if (failed_ || dropped_) return;
    if (!header_written_ && !write_header()) fail(errno);
    const std::uint64_t target = t_us * static_cast<std::uint64_t>(rate()) / 1000000;
    while (samples_ < target) {
      const std::size_t n =
          static_cast<std::size_t>(std::min<std::uint64_t>(target - samples_, block_frames));
      if (source_ != nullptr)
        source_->render(block_.data(), n);
      else
        std::fill_n(block_.begin(), n, std::int16_t{0});
      std::array<std::uint8_t, 2 * block_frames> bytes;
      for (std::size_t i = 0; i < n; ++i)
        put16(&bytes[2 * i], static_cast<std::uint16_t>(block_[i]));
      if (!write_data(bytes.data(), 2 * n)) {
        if (dropped_) return;
        fail(errno);
      }
      samples_ += n;
      if (seekable_ && !write_header()) fail(errno);
    }
  }

  // Appends `size` bytes.  False on a failure (errno says why) or when a
  // pipe that takes nothing was given up at an ending signal (dropped_).
  bool write_data(const std::uint8_t* p, std::size_t size) {
    if (!seekable_) {
      std::size_t written = 0;
      const auto result = file_->stream().write_all(
          std::string_view(reinterpret_cast<const char*>(p), size),
          [] { return platform::ending_signal_noted(); }, &written);
      data_bytes_on_disk_ += written;
      if (result.end == platform::ByteChannel::WriteEnd::given_up) dropped_ = true;
      if (result.end == platform::ByteChannel::WriteEnd::gone) errno = result.err;
      return result.end == platform::ByteChannel::WriteEnd::done;
    }
    std::size_t done = 0;
    while (done < size) {
      const long n = file_->write_at(header_bytes + data_bytes_on_disk_, p + done, size - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
        data_bytes_on_disk_ += static_cast<std::uint64_t>(n);
        continue;
      }
      if (n == 0) errno = ENOSPC;
      if (n < 0 && errno == EINTR) continue;
      return false;
    }
    return true;
  }

  // The header for the samples written so far (in a pipe: open sizes, once).
  bool write_header() {
    const std::uint32_t data_bytes =
        seekable_ ? static_cast<std::uint32_t>(samples_ * 2) : 0xFFFFFFFFu - 36;
    const std::uint32_t r = static_cast<std::uint32_t>(rate());
    std::array<std::uint8_t, header_bytes> h{};
    auto tag = [&](std::size_t at, const char* s) {
      for (int i = 0; i < 4; ++i) h[at + i] = static_cast<std::uint8_t>(s[i]);
    };
    tag(0, "RIFF");
    put32(&h[4], 36 + data_bytes);
    tag(8, "WAVE");
    tag(12, "fmt ");
    put32(&h[16], 16);
    put16(&h[20], 1);  // PCM
    put16(&h[22], 1);  // mono
    put32(&h[24], r);
    put32(&h[28], r * 2);
    put16(&h[32], 2);
    put16(&h[34], 16);
    tag(36, "data");
    put32(&h[40], data_bytes);
    if (seekable_) {
      const long n = file_->write_at(0, h.data(), h.size());
      if (n != static_cast<long>(h.size())) {
        if (n >= 0) errno = ENOSPC;
        return false;
      }
    } else {
      const std::uint64_t before = data_bytes_on_disk_;
      if (!write_data(h.data(), h.size())) return dropped_;
      data_bytes_on_disk_ = before;  // the header is not data
    }
    header_written_ = true;
    return true;
  }

  static constexpr std::size_t block_frames = 4096;
  std::unique_ptr<platform::OutputFile> file_;
  std::string name_;
  bool seekable_;
  bool header_written_ = false;
  bool failed_ = false;    // a write failed; the file ends where it did
  bool reported_ = false;  // and a RecordingError said so
  bool dropped_ = false;   // a pipe given up at an ending signal
  pc::AudioSource* source_ = nullptr;
  int rate_hz_ = 0;
  std::uint64_t now_us_ = 0;
  std::uint64_t samples_ = 0;
  std::uint64_t data_bytes_on_disk_ = 0;
  std::array<std::int16_t, block_frames> block_{};
};

}  // namespace

std::unique_ptr<WavRecording> make_wav_out(const std::filesystem::path& path, std::string* error) {
  auto file = std::make_unique<platform::OutputFile>();
  if (!file->open(path, error)) return nullptr;
  return std::make_unique<WavOut>(std::move(file), platform::utf8_of(path));
}

}  // namespace hosts::audio
