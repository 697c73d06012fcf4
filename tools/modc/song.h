// A song as the module compiler holds it between reading the tune source and
// writing the MOD file.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace modc {

inline constexpr int channels = 4;
inline constexpr int rows = 64;

struct Cell {
  std::uint16_t period = 0;     // Amiga period, 0 for no note
  std::uint8_t instrument = 0;  // 1..31, 0 for none
  std::uint8_t effect = 0;
  std::uint8_t param = 0;
};

using Pattern = std::array<std::array<Cell, channels>, rows>;  // [row][channel]

struct SampleSpec {
  std::string id;    // the name the tune source uses
  std::string name;  // the name stored in the module (up to 22 characters)
  std::map<std::string, std::string> params;
};

struct Song {
  std::string title;
  int tempo_bpm = 125;
  int speed = 6;
  std::vector<SampleSpec> samples;  // instrument i + 1
  std::vector<Pattern> patterns;
  std::vector<int> order;
};

// An 8-bit signed sample with its loop, ready for the module.
struct SampleData {
  std::vector<std::int8_t> pcm;  // even length
  std::size_t loop_start = 0;    // bytes
  std::size_t loop_length = 0;   // bytes, 0 for no loop
  int volume = 64;
  int finetune = 0;  // -8..7
};

}  // namespace modc
