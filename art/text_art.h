// Text art pieces: the logos and frames that the programs write into their
// application files, kept as `.art` sources (see content/screens/FORMAT.md):
//
//   piece NAME [width N]
//   |line one  |          each line between bars, so no editor can eat
//   |line two  |          its trailing spaces
//   end
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace artfmt {

struct TextArtPiece {
  std::string name;
  std::vector<std::string> lines;  // CP437 bytes, no line ends
  int line = 0;                    // of the `piece` line
};

// Throws ArtError with file, line and column of a fault.
std::vector<TextArtPiece> parse_text_art(std::string_view text, const std::string& file);

}  // namespace artfmt
