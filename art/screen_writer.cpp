/*
 * Turns a grid of character and attribute bytes into `.screen` text, and takes placed setting text
 * out of such a grid. write_screen first settles which key stands for each attribute, because the
 * attrs rows, the keys block and the place lines must all agree on it, then prints the sections in
 * order. restore_placements is a separate step that write_screen does not call. A caller that
 * wants the old cells under the settings must run it first and pass its result on as the cells.
 */
#include "art/screen_writer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>

#include "art/text_lines.h"
#include "pc/quoted.h"
#include "pc/text_page.h"

namespace artfmt {
namespace {

constexpr int columns = pc::text_columns;
constexpr int rows = pc::text_rows;

// Keys handed out for attributes beyond 0x00-0x0F: letters first, then
// punctuation, then letters of Latin-1, Greek and Cyrillic (every attribute
// can need its own key).  Hex digits, lower-case a-f (easily read as hex),
// '#', '=' and the blank are left out.
std::vector<char32_t> key_pool() {
  // The pool holds 245 keys, enough for the 240 attributes from 0x10 to 0xFF. Its order is the
  // order in which fresh keys are handed out. 0xD7 and 0xF7 are the multiplication and division
  // signs, and 0x3A2 is an unassigned code point.
  std::vector<char32_t> pool;
  for (char32_t c = 'g'; c <= 'z'; ++c) pool.push_back(c);
  for (char32_t c = 'G'; c <= 'Z'; ++c) pool.push_back(c);
  for (char32_t c : std::u32string(U"!$%&'()*+,-./:;<>?@[\\]^_`{|}~\"")) pool.push_back(c);
  for (char32_t c = 0xC0; c <= 0xFF; ++c)
    if (c != 0xD7 && c != 0xF7) pool.push_back(c);
  for (char32_t c = 0x391; c <= 0x3A9; ++c)
    if (c != 0x3A2) pool.push_back(c);
  for (char32_t c = 0x3B1; c <= 0x3C9; ++c) pool.push_back(c);
  for (char32_t c = 0x410; c <= 0x44F; ++c) pool.push_back(c);
  return pool;
}

std::string hex2(std::uint8_t v) {
  char buf[4];
  std::snprintf(buf, sizeof buf, "%02X", v);
  return buf;
}

}  // namespace

pc::TextScreen restore_placements(const pc::TextScreen& cells, const ScreenSource& base,
                                  const Settings& settings, std::vector<std::string>* warnings) {
  // Every test below reads `cells` while changes go to `out`, so restoring one place cannot alter
  // the test of a later one that overlaps it.
  pc::TextScreen out = cells;
  for (const Placement& p : base.places) {
    const Setting* s = settings.find(p.setting);
    // A setting that does not exist is passed over without a warning, and its cells stay as they
    // are.
    if (!s) continue;
    // Cell index of the first letter: column 5, row 3 gives 2 * 80 + 4 = 164, so its character is
    // byte 328 and its attribute byte 329.
    const std::size_t first = static_cast<std::size_t>((p.row - 1) * columns + p.column - 1);
    // Text that would run past the last cell counts as not shown, which also keeps the loop from
    // reading outside the grid. One differing character or attribute is enough to leave the whole
    // place alone.
    bool shown = first + s->value.size() <= static_cast<std::size_t>(columns * rows);
    for (std::size_t i = 0; shown && i < s->value.size(); ++i)
      shown = cells[(first + i) * 2] == static_cast<std::uint8_t>(s->value[i]) &&
              cells[(first + i) * 2 + 1] == p.attr;
    if (!shown) {
      if (warnings)
        warnings->push_back(base.file + ":" + std::to_string(p.line) + ": the text of setting " +
                            pc::quoted(p.setting) + " is no longer at column " +
                            std::to_string(p.column) + ", row " + std::to_string(p.row) +
                            "; the build still writes it there");
      continue;
    }
    for (std::size_t i = 0; i < s->value.size(); ++i) {
      out[(first + i) * 2] = base.grid[(first + i) * 2];
      out[(first + i) * 2 + 1] = base.grid[(first + i) * 2 + 1];
    }
  }
  return out;
}

std::string write_screen(const pc::TextScreen& cells, const ScreenWriteOptions& options) {
  const ScreenSource* base = options.base;

  // Keys: hex digits for 0x00-0x0F, the base's keys, then fresh ones in order of use.
  std::map<std::uint8_t, char32_t> key_of;
  for (int a = 0; a < 16; ++a)
    key_of[static_cast<std::uint8_t>(a)] = a < 10 ? U'0' + a : U'A' + (a - 10);
  std::vector<std::pair<char32_t, std::uint8_t>> defined;
  std::vector<char32_t> taken;
  if (base) {
    for (const auto& [k, a] : base->keys) {
      // Each base key is reserved, even one that is not written out again. If g and h both mean
      // 1E, g is kept and h dropped, but h must not be handed to another attribute.
      taken.push_back(k);
      if (!key_of.count(a)) {
        key_of[a] = k;
        defined.emplace_back(k, a);
      }
    }
    // A place line may use a key dropped above, so it is defined again with the place's own
    // attribute. Hex digits need no definition.
    for (const Placement& p : base->places)
      if (p.key > U'F' || p.key < U'0' || (p.key > U'9' && p.key < U'A'))
        if (std::none_of(defined.begin(), defined.end(), [&](auto& d) { return d.first == p.key; }))
          defined.emplace_back(p.key, p.attr);
  }
  const std::vector<char32_t> pool = key_pool();
  std::size_t next_key = 0;
  std::array<int, 256> uses{};
  for (int i = 0; i < columns * rows; ++i) {
    const std::uint8_t a = cells[i * 2 + 1];
    ++uses[a];
    if (key_of.count(a)) continue;
    // Skips keys the base already uses. The bound stops the search on the last pool entry instead
    // of past it.
    while (next_key + 1 < pool.size() &&
           std::find(taken.begin(), taken.end(), pool[next_key]) != taken.end())
      ++next_key;
    key_of[a] = pool[next_key];
    taken.push_back(pool[next_key]);
    defined.emplace_back(pool[next_key], a);
  }

  // Fill: the base's, or the attribute of most cells.
  std::uint8_t fill = 0x07;
  if (base) {
    fill = base->fill_attr;
  } else {
    // max_element returns the first maximum, so on a tie the lowest attribute wins.
    fill = static_cast<std::uint8_t>(std::max_element(uses.begin(), uses.end()) - uses.begin());
  }

  std::string out;
  if (!options.comment.empty()) out += "# " + options.comment + "\n";
  out += "screen " + (base ? base->name : options.name) + "\n";
  // A description equal to the default counts as none given, and the base's is kept.
  const ScreenInfo& info = base && options.info == ScreenInfo{} ? base->info : options.info;
  if (!info.title.empty()) out += "title " + info.title + "\n";
  if (!info.author.empty()) out += "author " + info.author + "\n";
  if (!info.group.empty()) out += "group " + info.group + "\n";
  for (const std::string& line : info.comments)
    out += line.empty() ? std::string("comment\n") : "comment " + line + "\n";
  if (info.letter_spacing != ScreenInfo{}.letter_spacing)
    out += info.letter_spacing == 8 ? "spacing 8\n" : "spacing unset\n";
  if (info.aspect == ScreenInfo::Aspect::legacy) out += "aspect legacy\n";
  if (info.aspect == ScreenInfo::Aspect::square) out += "aspect square\n";
  out += "fill " + hex2(fill) + "  # " + describe_attr(fill) + "\n";

  const pc::ConstTextPage page(cells);
  out += "chars\n";
  for (int r = 0; r < rows; ++r) {
    std::u32string line;
    for (int c = 1; c <= columns; ++c) line += cp437_to_source_char(page.char_at(c, r + 1));
    while (!line.empty() && line.back() == U' ') line.pop_back();
    // A row that is blank throughout still gets its newline, since the rows are found by counting
    // lines.
    out += encode_utf8(line) + "\n";
  }
  out += "attrs\n";
  for (int r = 0; r < rows; ++r) {
    std::u32string line;
    for (int c = 1; c <= columns; ++c) line += key_of[page.attr_at(c, r + 1)];
    // Trailing fill cells can go because a short line is filled up with that attribute: with fill
    // 07, a row of eighty 7s becomes an empty line. A base fill that no cell uses may have no key,
    // and then nothing is trimmed.
    const auto fill_key = key_of.find(fill);
    while (fill_key != key_of.end() && !line.empty() && line.back() == fill_key->second)
      line.pop_back();
    out += encode_utf8(line) + "\n";
  }
  if (!defined.empty()) {
    out += "keys\n";
    for (const auto& [k, a] : defined)
      out += encode_utf8(k) + " = " + hex2(a) + "  # " + describe_attr(a) + "\n";
    out += "end\n";
  }
  if (base && !base->places.empty()) {
    out += "\n";
    for (const Placement& p : base->places)
      out += "place " + std::to_string(p.column) + " " + std::to_string(p.row) + " " +
             encode_utf8(p.key) + " " + p.setting + "\n";
  }
  return out;
}

}  // namespace artfmt
