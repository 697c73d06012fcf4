// Glyph maps: where each byte's glyph lies in a font sheet.
//   size W H                 glyph width and height in pixels
//   strip X Y "CHARS"        the characters' glyphs side by side from (X, Y), W apart
//   glyph C X Y              one glyph; C is a quoted character or a byte number
//   lower-case-as-capitals   a..z take the glyphs of A..Z where they have none
// "#" starts a comment; in quotes \" and \\ stand for " and \.  Bytes with
// no glyph get entry 0 (the sheet's top left corner).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace introkit {

struct GlyphMap {
  int width = 9;
  int height = 10;
  std::array<std::uint16_t, 256> offsets{};  // row * 320 + column
};

// Throws KitError naming the file and line, e.g. for a glyph outside the
// 320 x 200 sheet.
GlyphMap parse_glyph_map(std::string_view text, const std::string& file);
std::string format_glyph_map(const GlyphMap& map);

}  // namespace introkit
