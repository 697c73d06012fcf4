/*
 * Makes the modules and reads the recordings that the sound tests work on. make_mod() builds a
 * song in memory and has the tune compiler's own writer turn it into bytes, which write_file() can
 * put where the kit looks for them. On the way back read_wav() checks a recording's header and
 * unpacks its samples, and rms() turns a stretch of samples into one loudness figure.
 */
#include "test_mod.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "tools/modc/mod_writer.h"
#include "tools/modc/synth.h"

namespace sound_test {

std::vector<std::uint8_t> make_mod(int patterns, int padding_samples, int tone_channel) {
  modc::Song song;
  song.title = "test";
  song.samples.push_back(
      {"tone", "tone", {{"wave", "square"}, {"sustain", "1"}, {"decay", "0.01"}}});
  std::vector<modc::SampleData> data{modc::synthesise(song.samples[0])};
  for (int i = 0; i < padding_samples; ++i) {
    song.samples.push_back({"pad", "pad", {}});
    modc::SampleData d;
    // 131070 bytes are 65535 words, the most a 16-bit length field in the header can declare.
    d.pcm.assign(131070, 0);
    data.push_back(d);
  }
  for (int p = 0; p < patterns; ++p) {
    modc::Pattern pat{};
    // The note stands in row 0 alone and rings on because its sample loops. The 1 picks
    // song.samples[0], as instruments count from 1.
    pat[0][static_cast<std::size_t>(tone_channel)] = {214, 1, 0, 0};  // C-3
    song.patterns.push_back(pat);
    song.order.push_back(p);
  }
  return modc::write_mod(song, data);
}

void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

Wav read_wav(const std::filesystem::path& path) {
  const std::vector<std::uint8_t> b = read_bytes(path);
  Wav w;
  auto u32 = [&](std::size_t at) {
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
           std::uint32_t{b[at + 3]} << 24;
  };
  auto u16 = [&](std::size_t at) { return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8); };
  // The checks below read at fixed offsets up to byte 43, so a shorter file, or a missing one read
  // as empty, has to leave here.
  if (b.size() < 44) {
    ADD_FAILURE() << path << ": " << b.size() << " bytes, no WAV header";
    return w;
  }
  EXPECT_EQ(std::memcmp(b.data(), "RIFF", 4), 0);
  // The RIFF size leaves out the 8 bytes of the tag and the size field itself.
  EXPECT_EQ(u32(4), b.size() - 8);
  EXPECT_EQ(std::memcmp(b.data() + 8, "WAVEfmt ", 8), 0);
  EXPECT_EQ(u16(20), 1);  // PCM
  EXPECT_EQ(u16(22), 1);  // mono
  EXPECT_EQ(u16(34), 16);
  EXPECT_EQ(std::memcmp(b.data() + 36, "data", 4), 0);
  EXPECT_EQ(u32(40), b.size() - 44);
  w.rate_hz = static_cast<int>(u32(24));
  EXPECT_EQ(u32(28), static_cast<std::uint32_t>(w.rate_hz) * 2);
  // Stepping while i + 1 is inside the file leaves out an odd last byte.
  for (std::size_t i = 44; i + 1 < b.size(); i += 2)
    w.samples.push_back(static_cast<std::int16_t>(u16(i)));
  return w;
}

double rms(const std::int16_t* s, std::size_t n) {
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += static_cast<double>(s[i]) * s[i];
  return n ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
}

}  // namespace sound_test
