/*
 * Reads and writes the text form of a glyph map, which gives each byte's place in the font sheet.
 * parse_glyph_map goes line by line: split makes words, the first word picks the kind of line, and
 * `put` checks and stores each glyph. Glyphs are checked against the size in force when their line
 * is read, so a size line belongs before the glyphs it is meant for. When a byte is given twice,
 * the later line wins.
 */
#include "glyph_map.h"

#include <charconv>
#include <sstream>
#include <vector>

#include "kit_error.h"
#include "pc/quoted.h"

namespace introkit {

namespace {

constexpr int sheet_w = 320, sheet_h = 200;

// Splits a line into words; a quoted word keeps its spaces.
bool split(const std::string& line, std::vector<std::string>& words, std::string& why) {
  // A # starts a comment only where a word could begin; inside quotes or within a word it is an
  // ordinary character. A backslash in quotes takes the next character as it is, which is how a
  // quote gets into a strip.
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    if (line[i] == '#') break;
    std::string w;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '\\' && i < line.size()) {
          w += line[i++];
        } else if (c == '"') {
          closed = true;
          break;
        } else {
          w += c;
        }
      }
      if (!closed) {
        why = "unclosed quote";
        return false;
      }
      // Only the opening quote is kept, so "A B" becomes a word of four characters. An unquoted
      // word cannot begin with a quote, so the first character tells the two apart.
      words.push_back("\"" + w);  // marks a quoted word
      continue;
    }
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') w += line[i++];
    words.push_back(w);
  }
  return true;
}

// The whole word must be used up, so 12x is refused, and so is a quoted number because of its
// mark.
int number(const std::string& w, const std::string& where, int lo, int hi) {
  int v = 0;
  auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
  if (ec != std::errc() || p != w.data() + w.size() || v < lo || v > hi) {
    throw KitError(where + ": " + pc::quoted(w, '"') + " is not a number from " +
                   std::to_string(lo) + " to " + std::to_string(hi));
  }
  return v;
}

}  // namespace

GlyphMap parse_glyph_map(std::string_view text, const std::string& file) {
  GlyphMap map;
  std::array<bool, 256> set{};
  std::istringstream in{std::string(text)};
  std::string line;
  int line_no = 0;
  bool lower_as_capitals = false;
  auto put = [&](int byte, int x, int y, const std::string& where) {
    if (x < 0 || y < 0 || x + map.width > sheet_w || y + map.height > sheet_h) {
      throw KitError(where + ": the glyph of byte " + std::to_string(byte) + " at x " +
                     std::to_string(x) + ", y " + std::to_string(y) +
                     " lies outside the 320 x 200 sheet");
    }
    map.offsets[byte] = static_cast<std::uint16_t>(y * sheet_w + x);
    set[byte] = true;
  };
  while (std::getline(in, line)) {
    ++line_no;
    // Lets files with CR LF line ends through; otherwise the CR would stick to the last word.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string where = place(file, line_no);
    std::vector<std::string> w;
    std::string why;
    if (!split(line, w, why)) throw KitError(where + ": " + why);
    if (w.empty()) continue;
    if (w[0] == "size" && w.size() == 3) {
      map.width = number(w[1], where, 1, 255);
      map.height = number(w[2], where, 1, 50);
    } else if (w[0] == "strip" && w.size() == 4 && w[3][0] == '"') {
      int x = number(w[1], where, 0, sheet_w - 1), y = number(w[2], where, 0, sheet_h - 1);
      std::string chars = w[3].substr(1);
      for (std::size_t i = 0; i < chars.size(); ++i) {
        auto c = static_cast<unsigned char>(chars[i]);
        if (c < 32 || c > 126)
          throw KitError(where + ": strips hold plain ASCII; use \"glyph N X Y\"");
        // The characters lie side by side: at x 32 with width 16 the third one is at 64. A strip
        // does not wrap, so running over the right edge is an error from `put`.
        put(c, x + static_cast<int>(i) * map.width, y, where);
      }
    } else if (w[0] == "glyph" && w.size() == 4) {
      int byte = 0;
      if (w[1][0] == '"') {
        // The mark and one byte make two, so a character that takes several bytes in UTF-8 is
        // refused.
        if (w[1].size() != 2) throw KitError(where + ": a quoted glyph name is one character");
        byte = static_cast<unsigned char>(w[1][1]);
      } else {
        byte = number(w[1], where, 0, 255);
      }
      put(byte, number(w[2], where, 0, sheet_w - 1), number(w[3], where, 0, sheet_h - 1), where);
    } else if (w[0] == "lower-case-as-capitals" && w.size() == 1) {
      lower_as_capitals = true;
    } else {
      throw KitError(where + ": unknown line " + pc::quoted(line, '"'));
    }
  }
  // Done after the last line so that the option may stand anywhere in the file. `set` protects
  // lower-case letters that were given glyphs of their own.
  if (lower_as_capitals) {
    for (int c = 'a'; c <= 'z'; ++c) {
      if (!set[c]) map.offsets[c] = map.offsets[c - 'a' + 'A'];
    }
  }
  return map;
}

std::string format_glyph_map(const GlyphMap& map) {
  std::ostringstream out;
  out << "# Glyph map: byte, x, y of each glyph's top left pixel in the sheet.\n";
  out << "size " << map.width << " " << map.height << "\n";
  for (int b = 0; b < 256; ++b) {
    std::uint16_t o = map.offsets[b];
    // Offset 0 counts as no glyph here, so such bytes get no line.
    if (o == 0) continue;
    out << "glyph ";
    // Space, the quote, the backslash, # and bytes outside printable ASCII are written as numbers,
    // which avoids any escaping. "A" at offset 6416 comes out with x 16, y 20.
    if (b > 32 && b < 127 && b != '"' && b != '\\' && b != '#') {
      out << '"' << static_cast<char>(b) << '"';
    } else {
      out << b;
    }
    out << " " << o % sheet_w << " " << o / sheet_w << "\n";
  }
  return out.str();
}

}  // namespace introkit
