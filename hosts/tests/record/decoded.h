// Reading a recording back with the libraries that made it: every picture
// as RGB with its time, and the sound as samples on the recording's
// timeline.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace recordtest {

struct Picture {
  std::int64_t at_us = 0;  // its presentation time
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, row by row
};

struct Decoded {
  std::string video_codec, audio_codec;
  int width = 0, height = 0;
  int aspect_num = 0, aspect_den = 0;  // the display shape
  std::int64_t pictures = 0;
  std::int64_t duration_us = 0;  // the file's
  int rate_hz = 0;
  // The sound from program time 0 (samples before it dropped, a gap before
  // the first sample filled with silence), -1..1.
  std::vector<float> samples;
};

// Calls `each` for every picture in order.  False with the reason when the
// file cannot be read to its end.
bool decode(const std::filesystem::path& path, const std::function<void(const Picture&)>& each,
            Decoded& out, std::string* error);

// Pearson correlation of two equally long series.
double correlation(const float* a, const float* b, std::size_t n);

}  // namespace recordtest
