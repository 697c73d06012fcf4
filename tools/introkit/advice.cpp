/*
 * Looks for reasons why a block would show badly although its values are legal, and returns them
 * as warnings. walk_text first reads the scroll text, counting glyph bytes and collecting colour
 * commands. advise uses those counts to weigh the pixels of each glyph cell, so that font_uses
 * tells how much of the band each colour covers. These uses, the picture's pixel counts and the
 * palette then decide the warnings on the font and on each distinct command. Nothing is written to
 * the block, and the small text helpers only word the messages.
 */
#include "advice.h"

#include <algorithm>
#include <array>
#include <map>

#include "pc/quoted.h"

namespace introkit {

using namespace intro;

namespace {

using Rgb = std::array<std::uint8_t, 3>;

// Gives the three palette bytes of colour c as the block stores them. Comparing them raw is enough
// here, since the checks ask only whether two entries are equal or zero.
Rgb rgb(const Block& b, int c) {
  auto at = [&](int k) {
    return b.picture[static_cast<std::uint16_t>(picture_at::picture_palette + 3 * c + k)];
  };
  return {at(0), at(1), at(2)};
}

bool is_black(const Block& b, int c) {
  return rgb(b, c) == Rgb{0, 0, 0};
}

// A colour command of the scroll text and its operands.
struct Command {
  // Byte offset of the command in the scroll text, quoted in warnings so the artist can find it.
  int at;
  std::uint8_t code;
  // The colours run from first up to but not including end. For COPY_COLOURS, third is the first
  // colour written to; for CYCLE_BEGIN this code only repeats it in the message.
  int first, end, third;
};

// The scroll text as the player reads it up to the first SCROLL_RESTART:
// how often each glyph byte comes, and the colour commands.
struct TextWalk {
  // Indexed by byte value. Control codes and operand bytes are not counted, so a non-zero entry is
  // a character that is drawn.
  std::array<long, 256> glyph_count{};
  std::vector<Command> commands;
};

// Steps by whole commands: a colour command takes four bytes, so its operands can't be mistaken
// for glyphs or for a restart.
TextWalk walk_text(const Block& b) {
  TextWalk w;
  auto text = [&](int i) { return b.byte(static_cast<std::uint16_t>(data_at::scroll_text + i)); };
  for (int i = 0; i < scroll_text_bytes;) {
    const std::uint8_t c = text(i);
    if (c == SCROLL_RESTART) break;
    if (c == CYCLE_BEGIN || c == COPY_COLOURS) {
      // A command whose operands would run past the field ends the walk, which keeps the three
      // reads below inside the scroll text.
      if (i + 3 >= scroll_text_bytes) break;
      w.commands.push_back({i, c, text(i + 1), text(i + 2), text(i + 3)});
      i += 4;
      continue;
    }
    // These codes have no operands. They are stepped over one byte at a time but are not glyphs.
    if (c != SCROLL_FASTER && c != SCROLL_SLOWER && c != CYCLE_RESTORE && c != CYCLE_DROP)
      ++w.glyph_count[c];
    ++i;
  }
  return w;
}

// Stops at 255 instead of wrapping, so callers can index 256-entry tables with the result:
// range(250, 10) gives 250 to 255.
std::vector<int> range(int first, int count) {
  std::vector<int> v;
  for (int c = first; c < first + count && c < 256; ++c) v.push_back(c);
  return v;
}

// Writes a command in markup form with the place it first occurs. times includes that first one,
// so three equal commands read "and 2 more".
std::string spelled(const Command& c, int times) {
  std::string s = c.code == CYCLE_BEGIN ? "{cycle " : "{copy ";
  s += std::to_string(c.first) + " " + std::to_string(c.end) + " " + std::to_string(c.third) +
       "} (byte " + std::to_string(c.at) + " of the scroll text";
  if (times > 1) s += ", and " + std::to_string(times - 1) + " more";
  return s + ")";
}

std::string glyph_list(const std::vector<int>& glyphs) {
  std::string s;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    if (i > 0) s += i + 1 == glyphs.size() ? " and " : ", ";
    const int g = glyphs[i];
    // Visible ASCII, 33 to 126, is shown quoted. The space and the other bytes are given by
    // number, for example {char 200}.
    s += g > 32 && g < 127 ? pc::quoted(std::string(1, static_cast<char>(g)), '"')
                           : "{char " + std::to_string(g) + "}";
  }
  return s;
}

// " (FILE)" when the advice is about another file than `file`.
std::string other(const std::string& name, const std::string& file) {
  return name == file ? "" : " (" + name + ")";
}

}  // namespace

// Sorts and drops duplicates first, so callers may pass colours in any order.
std::string colour_list(const std::vector<int>& colours) {
  std::vector<int> c = colours;
  std::sort(c.begin(), c.end());
  c.erase(std::unique(c.begin(), c.end()), c.end());
  std::vector<std::string> parts;
  for (std::size_t i = 0; i < c.size();) {
    std::size_t j = i;
    while (j + 1 < c.size() && c[j + 1] == c[j] + 1) ++j;
    // Only runs of three or more are joined: 3, 4, 9, 10, 11 becomes "colours 3, 4 and 9 to 11".
    if (j - i >= 2) {
      parts.push_back(std::to_string(c[i]) + " to " + std::to_string(c[j]));
    } else {
      for (std::size_t k = i; k <= j; ++k) parts.push_back(std::to_string(c[k]));
    }
    i = j + 1;
  }
  // The singular depends on the number of colours, not of parts: 5 to 8 is one part but still
  // "colours".
  std::string s = c.size() == 1 ? "colour " : "colours ";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) s += i + 1 == parts.size() ? " and " : ", ";
    s += parts[i];
  }
  return s;
}

std::string format_advice(const Advice& a) {
  return std::string("introkit: ") + (a.kind == Advice::Kind::warning ? "warning: " : "note: ") +
         a.file + ": " + a.message;
}

std::vector<Advice> advise(const Block& b, const PartNames& names) {
  std::vector<Advice> out;
  auto warn = [&](const std::string& file, const std::string& message) {
    out.push_back({Advice::Kind::warning, file, message});
  };
  const TextWalk text = walk_text(b);
  // Rows are capped at what the band can hold, and the width is kept from 1 to 255, so a block
  // with odd sizes still gives bounded loops.
  const int rows = std::min<int>(b.word(data_at::glyph_height), band_rows_max);
  const int width = std::clamp<int>(b.word(data_at::glyph_width), 1, 255);

  std::array<long, 256> picture_uses{}, font_uses{};
  for (int i = 0; i < picture_bytes; ++i)
    ++picture_uses[b.picture[static_cast<std::uint16_t>(picture_at::picture + i)]];
  bool sheet_blank = true;
  for (int i = 0; i < sheet_bytes; ++i)
    sheet_blank &= b.font[static_cast<std::uint16_t>(font_at::font_sheet + i)] == 0;

  // The glyphs' cells as the player copies them into the band.
  std::vector<int> blank_glyphs;
  for (int g = 0; g < 256; ++g) {
    if (text.glyph_count[g] == 0) continue;
    // Each character has a two-byte entry holding the offset of its cell's top left pixel in the
    // font sheet.
    const std::uint16_t o = b.word(static_cast<std::uint16_t>(data_at::glyph_offsets + 2 * g));
    std::array<bool, 256> in_cell{};
    int colours = 0;
    for (int r = 0; r < rows; ++r) {
      for (int x = 0; x < width; ++x) {
        const std::uint8_t p =
            b.font_byte(static_cast<std::uint16_t>(font_at::font_sheet + o + r * sheet_width + x));
        if (!in_cell[p]) in_cell[p] = true, ++colours;
        // Weighted by how often the glyph comes in the text, so the totals reflect the band as it
        // scrolls, not the sheet.
        font_uses[p] += text.glyph_count[g];
      }
    }
    // A cell of a single colour shows no shape, whichever colour it is. The space is exempt
    // because it is meant to be empty.
    if (colours <= 1 && g != ' ') blank_glyphs.push_back(g);
  }

  // A blank sheet makes every used glyph blank, so this one warning replaces the list of
  // characters.
  if (sheet_blank) {
    warn(names.font,
         "the font sheet has no pixel of any colour but 0, so the scroll text is a blank band: "
         "draw the glyphs in other colours (a build from a picture without --base or --font "
         "takes the default font)");
  } else if (!blank_glyphs.empty()) {
    warn(names.text, "the scroll text's characters " + glyph_list(blank_glyphs) +
                         " have no glyph in the font (the glyph map" +
                         other(names.glyphs, names.text) +
                         " gives them none or a blank cell), so they scroll by as blank cells: "
                         "add them to the font sheet and the glyph map, or leave them out");
  }

  // The font's colours against the palette: its background (the colour most
  // of the band is) and its inks.
  const long font_total = [&] {
    // Zero when the text has no glyphs or the rows are zero; there is then no background colour to
    // find, and the palette checks are skipped.
    long n = 0;
    for (long u : font_uses) n += u;
    return n;
  }();
  if (!sheet_blank && font_total > 0) {
    // The most used colour counts as the background; on a tie the lowest number wins, since
    // max_element returns the first.
    const int paper =
        static_cast<int>(std::max_element(font_uses.begin(), font_uses.end()) - font_uses.begin());
    std::vector<int> left_black, same_as_paper;
    int inks = 0;
    for (int c = 0; c < 256; ++c) {
      if (font_uses[c] == 0) continue;
      // Black that the picture itself uses is taken as intended, so only entries the picture has
      // no pixel in count as left black.
      if (is_black(b, c) && picture_uses[c] == 0) left_black.push_back(c);
      if (c == paper) continue;
      ++inks;
      if (rgb(b, c) == rgb(b, paper)) same_as_paper.push_back(c);
    }
    // True when no ink differs from the background, so nothing of the text can be seen.
    const bool invisible = inks > 0 && static_cast<int>(same_as_paper.size()) == inks;
    // Says whether the first warning already explains the second. If background 0 and inks 5 and 6
    // are all black and unused by the picture, only the first is given. If the picture uses 0, the
    // background isn't left black, and both are given.
    const bool all_left_black =
        std::all_of(same_as_paper.begin(), same_as_paper.end(),
                    [&](int c) {
                      return std::find(left_black.begin(), left_black.end(), c) != left_black.end();
                    }) &&
        std::find(left_black.begin(), left_black.end(), paper) != left_black.end();
    if (!left_black.empty()) {
      warn(names.picture,
           "the picture's palette leaves the font's " + colour_list(left_black) +
               " black (no pixel of the picture uses them)" +
               (invisible && all_left_black ? ", so the scroll text does not show" : "") +
               ": give them colours in the picture's palette, or draw the font" +
               other(names.font, names.picture) + " in colours the picture gives");
    }
    if (!same_as_paper.empty() && !(all_left_black && !left_black.empty())) {
      warn(names.picture,
           "the font's " + colour_list(same_as_paper) +
               " have the same colour as the band's background (colour " + std::to_string(paper) +
               ") in the picture's palette, so " +
               (invisible ? "the scroll text does not show"
                          : "what is drawn in them does not show") +
               ": give them other colours in the picture's palette, or draw the font" +
               other(names.font, names.picture) + " in colours that differ from its background");
    }
  }

  // Colour commands on entries no pixel is drawn in, or left black.
  auto drawn = [&](int c) { return picture_uses[c] > 0 || font_uses[c] > 0; };
  // Equal commands are reported once with a count. The pointers stay valid because text is const
  // and its vector no longer grows.
  std::map<std::array<int, 4>, std::pair<const Command*, int>> distinct;
  // Keeps the order of first appearance, which the map, sorted by key, would lose.
  std::vector<std::array<int, 4>> order;
  for (const Command& c : text.commands) {
    const std::array<int, 4> key{c.code, c.first, c.end, c.third};
    auto [it, fresh] = distinct.emplace(key, std::pair{&c, 0});
    if (fresh) order.push_back(key);
    ++it->second.second;
  }
  for (const auto& key : order) {
    const Command* c = distinct.at(key).first;
    const int times = distinct.at(key).second;
    if (c->end <= c->first) continue;  // the limits' check reports it
    const std::vector<int> source = range(c->first, c->end - c->first);
    if (c->code == CYCLE_BEGIN) {
      // Colours that are not drawn are tested first, as then their palette values don't matter.
      if (std::none_of(source.begin(), source.end(), drawn)) {
        warn(names.text, spelled(*c, times) + " turns " + colour_list(source) +
                             ", which no pixel of the picture or the font uses, so it changes "
                             "nothing on the screen: cycle colours the picture is drawn in, or "
                             "leave it out");
      } else if (std::all_of(source.begin(), source.end(),
                             [&](int k) { return rgb(b, k) == rgb(b, c->first); })) {
        warn(names.text, spelled(*c, times) + " turns " + colour_list(source) +
                             ", which the picture's palette" + other(names.picture, names.text) +
                             " leaves " + (is_black(b, c->first) ? "all black" : "all one colour") +
                             ", so it shows nothing: give them colours in the picture's palette, "
                             "or cycle other colours");
      }
      continue;
    }
    if (c->third > 255) continue;
    // As long as the source: copying 10 to 20 onto 100 reads colours 10 to 19 and writes 100 to
    // 109.
    const std::vector<int> target = range(c->third, c->end - c->first);
    const bool source_left_black = std::all_of(source.begin(), source.end(), [&](int k) {
      return is_black(b, k) && picture_uses[k] == 0;
    });
    // If the targets are black already, copying black onto them changes nothing, so no warning is
    // due.
    const bool target_black =
        std::all_of(target.begin(), target.end(), [&](int k) { return is_black(b, k); });
    if (std::none_of(target.begin(), target.end(), drawn)) {
      warn(names.text, spelled(*c, times) + " copies onto " + colour_list(target) +
                           ", which no pixel of the picture or the font uses, so it changes "
                           "nothing on the screen: copy onto colours the font or the picture is "
                           "drawn in, or leave it out");
    } else if (source_left_black && !target_black) {
      warn(names.text,
           spelled(*c, times) + " copies " + colour_list(source) + ", which the picture's palette" +
               other(names.picture, names.text) + " leaves black, onto " + colour_list(target) +
               ", so what is drawn in them turns black: give "
               "those entries colours in the picture's palette, or copy from colours it gives");
    }
  }
  return out;
}

}  // namespace introkit
