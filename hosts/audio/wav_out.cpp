// The WAV recording: 16-bit mono PCM at the rate the kit opens the output
// with.  The recording covers program time from 0: after program time t it
// holds floor(t * rate / 1e6) samples, silence where nothing played, so a
// run of T ms gives T * rate / 1000 samples however the time was cut into
// waits.  The header is written first and brought up to date at every stop
// and when the recording is closed.
#include "hosts/audio/wav_out.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace hosts::audio {
namespace {

constexpr int default_rate_hz = 10000;  // the kit's rate, for a run that never plays

void put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::uint8_t* p, std::uint32_t v) {
  put16(p, static_cast<std::uint16_t>(v));
  put16(p + 2, static_cast<std::uint16_t>(v >> 16));
}

class WavOut : public pc::AudioOut {
 public:
  explicit WavOut(std::FILE* fp) : fp_(fp) { write_header(); }
  ~WavOut() override {
    stop();
    catch_up(now_us_);
    write_header();
    std::fclose(fp_);
  }

  bool start(int rate_hz, pc::AudioSource* source) override {
    if (rate_hz_ == 0) rate_hz_ = rate_hz;
    if (rate_hz != rate_hz_) return false;  // one rate per recording
    catch_up(now_us_);                      // silence up to now
    source_ = source;
    return true;
  }

  void stop() override {
    if (source_ == nullptr) return;
    source_ = nullptr;
    write_header();
  }

  void time_passed(std::uint64_t /*from_us*/, std::uint64_t to_us) override {
    if (to_us > now_us_) now_us_ = to_us;
    if (rate_hz_ != 0) catch_up(now_us_);
  }

 private:
  int rate() const { return rate_hz_ != 0 ? rate_hz_ : default_rate_hz; }

  // Writes samples up to program time t: the source's while it plays, else silence.
  void catch_up(std::uint64_t t_us) {
    const std::uint64_t target = t_us * static_cast<std::uint64_t>(rate()) / 1000000;
    while (samples_ < target) {
      const std::size_t n =
          static_cast<std::size_t>(std::min<std::uint64_t>(target - samples_, block_.size()));
      if (source_ != nullptr)
        source_->render(block_.data(), n);
      else
        std::fill_n(block_.begin(), n, std::int16_t{0});
      std::array<std::uint8_t, 2 * block_frames> bytes;
      for (std::size_t i = 0; i < n; ++i)
        put16(&bytes[2 * i], static_cast<std::uint16_t>(block_[i]));
      std::fseek(fp_, 0, SEEK_END);
      std::fwrite(bytes.data(), 2, n, fp_);
      samples_ += n;
    }
  }

  void write_header() {
    const std::uint32_t data_bytes = static_cast<std::uint32_t>(samples_ * 2);
    const std::uint32_t r = static_cast<std::uint32_t>(rate());
    std::array<std::uint8_t, 44> h{};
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
    std::fseek(fp_, 0, SEEK_SET);
    std::fwrite(h.data(), 1, h.size(), fp_);
    std::fflush(fp_);
  }

  static constexpr std::size_t block_frames = 4096;
  std::FILE* fp_;
  pc::AudioSource* source_ = nullptr;
  int rate_hz_ = 0;
  std::uint64_t now_us_ = 0;
  std::uint64_t samples_ = 0;
  std::array<std::int16_t, block_frames> block_{};
};

}  // namespace

std::unique_ptr<pc::AudioOut> make_wav_out(const std::filesystem::path& path) {
  std::FILE* fp = std::fopen(path.c_str(), "wb+");
  if (fp == nullptr) return nullptr;
  return std::make_unique<WavOut>(fp);
}

}  // namespace hosts::audio
