// The default show's font, built into the tool, and its placing into a
// picture's palette for a show that brings a picture but no font.
#pragma once

#include <string>
#include <vector>

#include "advice.h"
#include "glyph_map.h"
#include "intro/block.h"
#include "png_io.h"

namespace introkit {

struct DefaultFont {
  IndexedImage sheet;  // 320 x 200 palette indices, with the default show's palette
  GlyphMap map;
};

const DefaultFont& default_font();

// Puts the default font's sheet (and, with `with_glyph_map`, its glyph map)
// into `block`, in palette entries that no pixel of the block's picture
// uses, and gives those entries the font's colours.  Entries left black by
// the picture are taken first, and the font's own entries when they are
// free; colour commands of the scroll text on the font's colours move with
// it.  What it did, and what it could not do, comes back as advice naming
// `names.picture` and `names.text`.
std::vector<Advice> place_default_font(intro::Block& block, bool with_glyph_map,
                                       const PartNames& names);

}  // namespace introkit
