// The monitor's colours brought down to what a terminal has: the nearest of
// the xterm 256-colour palette or of the 16 text colours, and light or dark
// for a terminal without colours.
#pragma once

#include <cstdint>

#include "hosts/ansi/screen_model.h"

namespace hosts::ansi {

// The nearest xterm-256 colour and the nearest of the 16 VGA text colours.
int nearest_256(std::uint32_t rgb);
int nearest_16(std::uint32_t rgb);
// Whether a colour shows as lit on a terminal without colours.
bool lit(std::uint32_t rgb);
// The weighted brightness of a colour, for telling which of two is lighter.
int luminance(std::uint32_t rgb);

// A cell as a terminal without colours shows it: text whose colours are
// alike is not seen; a picture's cell is a block of lit and dark halves.
Cell as_mono(Cell c, bool graphics);

}  // namespace hosts::ansi
