/*
 * Decodes a font and glyph map held in memory and fits them into a block beside its picture.
 * place_default_font finds the palette entries the picture leaves unused, has choose_entries pick
 * among them, then recolours the font sheet through a map from old to new entry. The same map then
 * drives the rewriting of colour commands in the scroll text. The order matters: the choice looks
 * at the picture's palette, so it must be made before the font's colours are written there.
 */
#include "default_font.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "kit_error.h"

namespace introkit {

// The sizes are separate symbols because sizeof cannot be applied to an array declared without its
// bound.
extern const unsigned char default_font_png[];
extern const unsigned long default_font_png_size;
extern const unsigned char default_glyphs_map[];
extern const unsigned long default_glyphs_map_size;

using namespace intro;

// Decoded on the first call and kept until the program ends, so the reference stays valid. If
// decoding throws KitError the static counts as not initialised, and the next call tries again.
const DefaultFont& default_font() {
  static const DefaultFont font = [] {
    DefaultFont f;
    std::string error;
    if (!read_indexed_png(default_font_png, default_font_png_size, "the default font", f.sheet,
                          &error)) {
      throw KitError(error);
    }
    f.map = parse_glyph_map(std::string_view(reinterpret_cast<const char*>(default_glyphs_map),
                                             default_glyphs_map_size),
                            "the default font's glyph map");
    return f;
  }();
  return font;
}

namespace {

// The entries the font goes to, one for each of its colours in order; empty
// when the picture leaves too few free.
std::vector<int> choose_entries(Block& b, const std::vector<int>& colours,
                                const std::array<bool, 256>& free) {
  // `colours` is in ascending order and the result is matched to it by position. Entries in a row
  // are preferred because colour commands name ranges: a range of the font's colours can only be
  // moved when its new entries are consecutive too.
  const int n = static_cast<int>(colours.size());
  auto black = [&](int c) {
    return b.palette(3 * c) == 0 && b.palette(3 * c + 1) == 0 && b.palette(3 * c + 2) == 0;
  };
  auto all = [&](const std::vector<int>& v, bool need_black) {
    return std::all_of(v.begin(), v.end(),
                       [&](int c) { return free[c] && (!need_black || black(c)); });
  };
  auto run = [&](bool need_black) -> std::vector<int> {
    // The end of a range is one past its last colour. For four colours the last start tried is
    // 251, which takes 251 to 254 and ends at 255; starting at 252 would need an end of 256. Entry
    // 0 is left out from the start.
    for (int start = 1; start + n <= 255; ++start) {  // a range's end is a byte
      std::vector<int> v;
      for (int k = 0; k < n; ++k) v.push_back(start + k);
      if (all(v, need_black)) return v;
    }
    return {};
  };
  // The font's own entries, then a run of entries in a row (black ones
  // first), then any free entries.
  for (bool need_black : {true, false}) {
    // A black entry is one the picture probably never set, so black places, both the font's own
    // and a run, are tried before entries that hold a colour.
    if (all(colours, need_black)) return colours;
    if (std::vector<int> v = run(need_black); !v.empty()) return v;
  }
  std::vector<int> v;
  // Last resort, entries scattered over the palette: black ones fill up first, then others until n
  // are found. This search may take 255, unlike the run above.
  for (bool need_black : {true, false}) {
    for (int c = 1; c < 256 && static_cast<int>(v.size()) < n; ++c) {
      if (free[c] && black(c) == need_black && std::find(v.begin(), v.end(), c) == v.end())
        v.push_back(c);
    }
  }
  if (static_cast<int>(v.size()) < n) return {};
  // The two rounds can leave the entries out of order; sorting restores ascending order, which
  // gives neighbouring colours the best chance of staying neighbours.
  std::sort(v.begin(), v.end());
  return v;
}

}  // namespace

std::vector<Advice> place_default_font(Block& b, bool with_glyph_map, const PartNames& names) {
  const DefaultFont& f = default_font();
  std::vector<Advice> out;
  std::array<bool, 256> font_colour{}, free{};
  // A colour belongs to the font when some pixel of its sheet has it, background included; palette
  // entries no pixel uses take up no room in the picture's palette.
  for (std::uint8_t p : f.sheet.pixels) font_colour[p] = true;
  std::vector<int> colours;
  for (int c = 0; c < 256; ++c) {
    if (font_colour[c]) colours.push_back(c);
  }
  free.fill(true);
  free[0] = false;  // the screen's own black, and the border
  for (int i = 0; i < picture_bytes; ++i)
    free[b.picture[static_cast<std::uint16_t>(picture_at::picture + i)]] = false;

  std::vector<int> to = choose_entries(b, colours, free);
  // Starts as the identity, so when no entries were found the sheet is copied below with its own
  // indices and takes on whatever colours the picture has there.
  std::array<int, 256> map{};
  for (int c = 0; c < 256; ++c) map[c] = c;
  if (to.empty()) {
    const int left = static_cast<int>(std::count(free.begin(), free.end(), true));
    out.push_back(
        {Advice::Kind::warning, names.picture,
         "the default font needs " + std::to_string(colours.size()) +
             " palette entries that no pixel of the picture uses, and the picture leaves " +
             (left == 0 ? "none" : "only " + std::to_string(left)) +
             " free: the font stays in its " + colour_list(colours) +
             ", with the colours the picture gives them; leave entries unused in the picture, "
             "or give --font with a font sheet drawn in the picture's colours"});
  } else {
    for (std::size_t k = 0; k < colours.size(); ++k) {
      map[colours[k]] = to[k];
      // The font's palette is moved entry by entry along with its pixels, and to_6bit brings each
      // component to the range of the VGA palette.
      const auto& rgb = f.sheet.palette[static_cast<std::size_t>(colours[k])];
      for (int i = 0; i < 3; ++i)
        b.palette(3 * to[k] + i) = to_6bit(rgb[static_cast<std::size_t>(i)]);
    }
    out.push_back({Advice::Kind::note, names.picture,
                   "no --font: the default font is used, in " + colour_list(to) +
                       " of the palette (no pixel of the picture uses them)"});
  }
  for (int y = 0; y < sheet_height; ++y) {
    for (int x = 0; x < sheet_width; ++x)
      b.sheet(x, y) = static_cast<std::uint8_t>(
          map[f.sheet.pixels[static_cast<std::size_t>(y) * sheet_width + x]]);
  }
  // Without this flag the glyph size and offsets already in the block stay as they are, and only
  // the sheet is replaced.
  if (with_glyph_map) {
    b.set_word(data_at::glyph_width, static_cast<std::uint16_t>(f.map.width));
    b.set_word(data_at::glyph_height, static_cast<std::uint16_t>(f.map.height));
    for (int c = 0; c < 256; ++c)
      b.set_word(static_cast<std::uint16_t>(data_at::glyph_offsets + 2 * c), f.map.offsets[c]);
  }
  // With no new entries, or with the font on its own ones, the map changes nothing and the
  // commands are already right.
  if (to.empty() || to == colours) return out;

  // The scroll text's colour commands on the font's colours follow it; a
  // range of the font's colours and others, or one the new entries do not
  // keep in a row, cannot.
  auto moved = [&](int first, int count, int& moved_first) {
    // Gives 0 when the range has no font colour, -1 when it cannot be moved as a whole, and 1 with
    // `moved_first` set. If font colours 1, 2, 3 went to 200, 201, 202, the range from 1 with
    // count 3 moves to 200; had they gone to 200, 201, 205, the third would break the row and give
    // -1. Ranges are cut off at colour 255.
    int on_font = 0;
    for (int c = first; c < first + count && c < 256; ++c) on_font += font_colour[c];
    if (on_font == 0) return 0;
    if (on_font != std::min(count, 256 - first)) return -1;
    for (int k = 1; k < count && first + k < 256; ++k) {
      if (map[first + k] != map[first] + k) return -1;
    }
    moved_first = map[first];
    return 1;
  };
  int changed = 0;
  for (int i = 0; i < scroll_text_bytes;) {
    auto at = [&](int k) { return static_cast<std::uint16_t>(data_at::scroll_text + i + k); };
    const std::uint8_t code = b.byte(at(0));
    if (code == SCROLL_RESTART) break;
    // Codes other than these two take one byte. A colour command too close to the end of the field
    // to have its three operands is stepped over the same way, which keeps the reads below in
    // bounds.
    if ((code != CYCLE_BEGIN && code != COPY_COLOURS) || i + 3 >= scroll_text_bytes) {
      ++i;
      continue;
    }
    const int first = b.byte(at(1)), end = b.byte(at(2)), third = b.byte(at(3));
    // An empty or reversed range has a count of 0 or less and is left alone. The third operand is
    // treated as a colour only for COPY_COLOURS, where the target has as many colours as the
    // source.
    const int count = end - first;
    int new_first = first, new_third = third;
    int source = count > 0 ? moved(first, count, new_first) : 0;
    int target = code == COPY_COLOURS && count > 0 ? moved(third, count, new_third) : 0;
    if (source < 0 || target < 0) {
      const std::string spelled = std::string(code == CYCLE_BEGIN ? "{cycle " : "{copy ") +
                                  std::to_string(first) + " " + std::to_string(end) + " " +
                                  std::to_string(third) + "}";
      out.push_back({Advice::Kind::warning, names.text,
                     spelled + " (byte " + std::to_string(i) +
                         " of the scroll text) is on the default font's colours and others, "
                         "or on colours that no longer lie in a row, and stays as it is: "
                         "change it to the font's new " +
                         colour_list(to)});
    }
    if (source > 0) {
      b.set_byte(at(1), static_cast<std::uint8_t>(new_first));
      b.set_byte(at(2), static_cast<std::uint8_t>(new_first + count));
      ++changed;
    }
    if (target > 0) {
      b.set_byte(at(3), static_cast<std::uint8_t>(new_third));
      // Counts a command whose target alone moved; one whose source moved was counted above, so no
      // command counts twice.
      changed += source <= 0;
    }
    // Steps over the operands too, since one of them may have the value of SCROLL_RESTART and
    // would end the walk early.
    i += 4;
  }
  if (changed > 0) {
    out.push_back({Advice::Kind::note, names.text,
                   std::to_string(changed) + " colour command" + (changed == 1 ? "" : "s") +
                       " of the scroll text on the default font's " + colour_list(colours) +
                       " now work on its " + colour_list(to)});
  }
  return out;
}

}  // namespace introkit
