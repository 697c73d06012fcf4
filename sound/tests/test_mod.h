// Small modules made on the spot for the kit's tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sound_test {

// A valid 4-channel module: a looping square tone on channel `tone_channel`
// (0..3) playing for `patterns` patterns, plus `padding_samples` extra
// non-looping samples of 65535 words each to make the file large.
std::vector<std::uint8_t> make_mod(int patterns = 1, int padding_samples = 0, int tone_channel = 0);

void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path);

// Samples of a 16-bit mono WAV file, after checking its header; fails the
// current test on a bad header.
struct Wav {
  int rate_hz = 0;
  std::vector<std::int16_t> samples;
};
Wav read_wav(const std::filesystem::path& path);

double rms(const std::int16_t* s, std::size_t n);

}  // namespace sound_test
