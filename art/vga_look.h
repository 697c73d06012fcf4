// The look the programs give text: the VGA's 16 text colours after a mode 3
// set and its 8 x 16 font, against which the formats that carry their own
// palette and font (.XB, .ADF) are checked.
#pragma once

#include <string>

namespace artfmt {

// 16 x (red, green, blue), 6 bits each, the colours of attributes 0-15.
std::string vga_text_palette();
// 256 glyphs x 16 bytes, bit 7 leftmost.
std::string vga_font();

}  // namespace artfmt
