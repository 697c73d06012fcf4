// Advice for an artist: what in a block keeps the show from looking as
// meant, though every value is inside the limits (check.h): a font the
// palette leaves black or in the band's own colour, a blank font sheet,
// scroll text without glyphs, colour commands on entries nothing is drawn in.
#pragma once

#include <string>
#include <vector>

#include "intro/block.h"

namespace introkit {

// One finding: the file it is about and what to do.
struct Advice {
  enum class Kind { note, warning };
  Kind kind = Kind::warning;
  std::string file;
  std::string message;
};

// The names the parts of a block go by in advice (a file, or a block).
struct PartNames {
  std::string picture, font, glyphs, text;
};

std::vector<Advice> advise(const intro::Block& block, const PartNames& names);

// "introkit: warning: FILE: message"
std::string format_advice(const Advice& advice);

// "colour 7", "colours 100 to 104", "colours 3, 9 and 12".
std::string colour_list(const std::vector<int>& colours);

}  // namespace introkit
