// A full-screen text image as its artists keep it: a `.screen` source (see
// content/screens/FORMAT.md) with a character grid, an attribute grid, the
// attribute keys, and the places where build settings are written in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "art/settings.h"
#include "pc/types.h"

namespace artfmt {

// The SAUCE description an artist gave the screen (UTF-8, CP437 characters only).
struct ScreenInfo {
  std::string title;                  // up to 35 characters
  std::string author;                 // up to 20
  std::string group;                  // up to 20
  std::vector<std::string> comments;  // the SAUCE comment lines, up to 64 characters each
  // How the art asks to be shown: letters 8 or 9 dots wide (0: no word), and
  // the aspect ratio (legacy: stretched as on a CRT, square, or no word).
  int letter_spacing = 9;
  enum class Aspect { unset, legacy, square } aspect = Aspect::unset;
  bool operator==(const ScreenInfo&) const = default;
};

// `place COLUMN ROW KEY SETTING`: the setting's text at 1-based column, row.
struct Placement {
  int column = 1;
  int row = 1;
  char32_t key = '7';
  std::uint8_t attr = 0x07;
  std::string setting;
  int line = 0;  // in the source, for messages
};

struct ScreenSource {
  std::string file;
  std::string name;
  ScreenInfo info;
  std::uint8_t fill_attr = 0x07;  // `fill`: for short lines and spaces in attrs
  std::vector<std::pair<char32_t, std::uint8_t>> keys;  // the `keys` block, in order
  int chars_line = 0;     // the `chars` line: row R of the screen is line chars_line + R
  pc::TextScreen grid{};  // the two grids, before placements
  std::vector<Placement> places;
};

// Parses a `.screen` source; throws ArtError with the file, line and column of a fault.
ScreenSource parse_screen(std::string_view text, const std::string& file);
ScreenSource load_screen(const std::string& path);

// The grid with every placement's setting written in.  Throws ArtError at the
// `place` line for an unknown setting or one that runs past column 80.
pc::TextScreen compose(const ScreenSource& source, const Settings& settings);

// The attribute a key stands for, if any: `0`-`9`, `A`-`F` and the defined keys.
std::optional<std::uint8_t> key_attr(const ScreenSource& source, char32_t key);

// "dark grey on light grey" (with ", blinking" for bit 7).
std::string describe_attr(std::uint8_t attr);

}  // namespace artfmt
