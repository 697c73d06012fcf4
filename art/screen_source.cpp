/*
 * Turns the text of a screen source into a ScreenSource, and later joins that with the settings
 * into the cells of a screen. Parser walks the lines with one position, next_: a directive takes
 * its own line, and a grid or a keys block also takes the lines after it. Characters go into the
 * grid at once, but attribute keys wait for resolve at the end, since a key may be defined below
 * the grid that uses it. Setting values play no part in parsing; compose writes them over a copy
 * of the grid.
 */
#include "art/screen_source.h"

#include <optional>

#include "art/error.h"
#include "art/text_lines.h"
#include "pc/quoted.h"
#include "pc/text_page.h"

namespace artfmt {
namespace {

constexpr int grid_rows = pc::text_rows;
constexpr int grid_columns = pc::text_columns;

// Takes both cases, as the digits of an attribute may be written either way; is_fixed_key takes
// upper case only.
std::optional<int> hex_digit(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  return std::nullopt;
}

// The keys that need no definition. Lower-case a to f are not among them, so a source can define
// those for itself.
bool is_fixed_key(char32_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// The words are views into `s`. Runs of blanks give no empty words, and a blank string gives an
// empty list.
std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    std::size_t j = i;
    while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

// One row of the attrs grid, with its line number kept because its keys are looked up long after
// the line was read.
struct AttrLine {
  std::u32string keys;
  int line = 0;
};

// Keeps views into the text it is given, which must outlive it. Good for one run, since run moves
// the result out.
class Parser {
 public:
  Parser(std::string_view text, const std::string& file) : file_(file) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a byte order mark
    lines_ = split_lines(text);
    src_.file = file;
  }

  ScreenSource run() {
    while (next_ < lines_.size()) directive();
    if (src_.name.empty()) fail(0, 0, "no 'screen NAME' line");
    if (!have_chars_) fail(0, 0, "no 'chars' grid");
    // resolve indexes attrs_ by row and relies on this check: a grid that was read has left
    // exactly 25 rows there.
    if (!have_attrs_) fail(0, 0, "no 'attrs' grid");
    resolve();
    return std::move(src_);
  }

 private:
  [[noreturn]] void fail(int line, int column, const std::string& message) const {
    throw ArtError(file_, line, column, message);
  }

  std::u32string decoded(std::string_view line, int line_no) const {
    int bad = 0;
    auto cps = decode_utf8(line, &bad);
    if (!cps) fail(line_no, bad, "not valid UTF-8");
    return *cps;
  }

  char32_t single_key(std::string_view word, int line_no, int column) const {
    const std::u32string k = decoded(word, line_no);
    // Counts characters, not bytes: a key such as "é" is two bytes of UTF-8 but one key.
    if (k.size() != 1)
      fail(line_no, column,
           "an attribute key is one character, not " + pc::quoted(std::string(word)));
    return k[0];
  }

  void directive() {
    // next_ is the index of the next unread line, so once incremented it is also the 1-based
    // number of the current one.
    const int line_no = static_cast<int>(++next_);
    const std::string_view raw = lines_[next_ - 1];
    const std::string_view trimmed = trim(raw);
    // Blank and comment lines must leave here, as w[0] below needs a word to exist.
    if (trimmed.empty() || trimmed[0] == '#') return;
    const std::string_view line = strip_comment(raw);
    const auto w = words(line);
    const std::string_view word = w[0];
    const int column = static_cast<int>(raw.find(word)) + 1;
    const std::string_view rest = trim(line.substr(line.find(word) + word.size()));

    if (word == "screen") {
      if (!src_.name.empty()) fail(line_no, column, "a second 'screen' line");
      if (w.size() != 2 || !is_identifier(w[1]))
        fail(line_no, column, "expected 'screen NAME' with NAME a C++ identifier");
      src_.name = std::string(w[1]);
    } else if (word == "fill") {
      // A key, or two hex digits for the attribute itself.
      if (w.size() != 2) fail(line_no, column, "expected 'fill KEY' or 'fill HH'");
      // Only stored, since the key may be defined further down. A later 'fill' replaces an earlier
      // one.
      fill_text_ = std::string(w[1]);
      fill_line_ = line_no;
    } else if (word == "title" || word == "author" || word == "group") {
      // The widths of the SAUCE fields. Characters are counted rather than UTF-8 bytes because
      // each becomes one CP437 byte there.
      const std::size_t limit = word == "title" ? 35 : 20;
      const std::u32string text = decoded(rest, line_no);
      if (text.size() > limit)
        fail(line_no, column,
             std::string(word) + " is longer than " + std::to_string(limit) + " characters");
      for (char32_t cp : text)
        if (!source_char_to_cp437(cp))
          fail(line_no, column, describe_char(cp) + " is not in CP437");
      (word == "title"    ? src_.info.title
       : word == "author" ? src_.info.author
                          : src_.info.group) = std::string(rest);
    } else if (word == "comment") {
      // The text after one blank, leading blanks kept (a comment's layout).
      std::string_view text = line.substr(line.find(word) + word.size());
      // Only the blank that separates the word from its text goes: "comment" with three blanks and
      // "x" keeps two blanks before the "x".
      if (!text.empty()) text.remove_prefix(1);
      while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
      const std::u32string cps = decoded(text, line_no);
      if (cps.size() > 64) fail(line_no, column, "a comment line is at most 64 characters");
      for (char32_t cp : cps)
        if (!source_char_to_cp437(cp))
          fail(line_no, column, describe_char(cp) + " is not in CP437");
      // The SAUCE record counts its comment lines in one byte.
      if (src_.info.comments.size() >= 255) fail(line_no, column, "more than 255 comment lines");
      src_.info.comments.emplace_back(text);
    } else if (word == "spacing" || word == "aspect") {
      if (w.size() != 2) fail(line_no, column, "expected '" + std::string(word) + " VALUE'");
      const std::string_view v = w[1];
      if (word == "spacing" && (v == "8" || v == "9" || v == "unset")) {
        src_.info.letter_spacing = v == "8" ? 8 : v == "9" ? 9 : 0;
      } else if (word == "aspect" && (v == "legacy" || v == "square" || v == "unset")) {
        src_.info.aspect = v == "legacy"   ? ScreenInfo::Aspect::legacy
                           : v == "square" ? ScreenInfo::Aspect::square
                                           : ScreenInfo::Aspect::unset;
      } else {
        fail(line_no, column,
             word == "spacing" ? "expected 'spacing 8', 'spacing 9' or 'spacing unset'"
                               : "expected 'aspect legacy', 'aspect square' or 'aspect unset'");
      }
    } else if (word == "chars") {
      if (have_chars_) fail(line_no, column, "a second 'chars' grid");
      have_chars_ = true;
      // The keyword's own line, so that row 1 of the grid is at chars_line + 1.
      src_.chars_line = line_no;
      chars_grid(line_no);
    } else if (word == "attrs") {
      if (have_attrs_) fail(line_no, column, "a second 'attrs' grid");
      have_attrs_ = true;
      attrs_grid(line_no);
    } else if (word == "keys") {
      keys_block(line_no);
    } else if (word == "place") {
      place(w, line_no, column);
    } else {
      fail(line_no, column,
           "unknown directive " + pc::quoted(word) +
               (after_grid_ == line_no ? " (a grid has exactly 25 lines)" : ""));
    }
  }

  // The 25 lines after a grid keyword.
  std::size_t grid_lines(int keyword_line, const char* what) {
    // The unsigned difference cannot wrap, as next_ never passes the number of lines.
    if (lines_.size() - next_ < static_cast<std::size_t>(grid_rows))
      fail(keyword_line, 0,
           std::string(what) + " needs 25 lines, the file has " +
               std::to_string(lines_.size() - next_) + " after it");
    const std::size_t first = next_;
    next_ += grid_rows;
    after_grid_ = static_cast<int>(next_) + 1;
    return first;
  }

  void chars_grid(int keyword_line) {
    const std::size_t first = grid_lines(keyword_line, "chars");
    for (int row = 0; row < grid_rows; ++row) {
      const int line_no = static_cast<int>(first) + row + 1;
      // Grid lines are taken raw, without trimming or comment stripping, so "#" and leading blanks
      // are cells of the screen.
      const std::u32string cps = decoded(lines_[first + row], line_no);
      if (cps.size() > static_cast<std::size_t>(grid_columns))
        fail(line_no, grid_columns + 1,
             "the row has " + std::to_string(cps.size()) + " characters, a screen row has 80");
      for (int col = 0; col < grid_columns; ++col) {
        // A row shorter than 80 characters is filled up with spaces.
        std::uint8_t code = ' ';
        if (col < static_cast<int>(cps.size())) {
          const char32_t cp = cps[col];
          auto c = source_char_to_cp437(cp);
          if (!c) {
            const bool control = cp < 0x20 || cp == 0x7F;
            fail(line_no, col + 1,
                 describe_char(cp) +
                     (control ? " is a control character; use its glyph" : " is not in CP437"));
          }
          code = *c;
        }
        pc::TextPage(src_.grid).char_at(col + 1, row + 1) = code;
      }
    }
  }

  // Checks only the encoding and length of the rows. Whether the keys exist is known once the
  // whole source has been read.
  void attrs_grid(int keyword_line) {
    const std::size_t first = grid_lines(keyword_line, "attrs");
    for (int row = 0; row < grid_rows; ++row) {
      const int line_no = static_cast<int>(first) + row + 1;
      AttrLine a{decoded(lines_[first + row], line_no), line_no};
      if (a.keys.size() > static_cast<std::size_t>(grid_columns))
        fail(line_no, grid_columns + 1,
             "the row has " + std::to_string(a.keys.size()) + " keys, a screen row has 80");
      attrs_.push_back(std::move(a));
    }
  }

  // Reads definitions up to 'end'. A source may have several such blocks; they add to one list, so
  // a key defined twice is found across blocks too.
  void keys_block(int keyword_line) {
    while (true) {
      if (next_ >= lines_.size()) fail(keyword_line, 0, "'keys' without its 'end'");
      const int line_no = static_cast<int>(++next_);
      const std::string_view raw = lines_[next_ - 1];
      const std::string_view t = trim(raw);
      if (t.empty()) continue;
      if (t == "end" || strip_comment(raw) == "end") return;
      const std::u32string cps = decoded(t, line_no);
      const int column = static_cast<int>(raw.find(t)) + 1;
      // "K = HH", K any one character but a blank.
      std::size_t i = 1;
      while (i < cps.size() && (cps[i] == ' ' || cps[i] == '\t')) ++i;
      if (i >= cps.size() || cps[i] != '=') {
        // Tested only when no "=" follows, so that "#" can itself be a key: "# = 1F" defines it,
        // while "# note" is a comment.
        if (cps[0] == '#') continue;  // a comment
        fail(line_no, column, "expected 'KEY = HEX' (two hex digits)");
      }
      ++i;
      while (i < cps.size() && (cps[i] == ' ' || cps[i] == '\t')) ++i;
      std::optional<int> hi, lo;
      // In "x = 1F" the "=" is at index 2 and i ends at 4, so hi is 1, lo is 15 and the attribute
      // is 1 * 16 + 15 = 31, or 0x1F.
      if (i + 1 < cps.size()) hi = hex_digit(cps[i]), lo = hex_digit(cps[i + 1]);
      // A third digit or other character right after the two is refused, as in "x = 1F3".
      const bool ends = i + 2 >= cps.size() || cps[i + 2] == ' ' || cps[i + 2] == '\t';
      if (!hi || !lo || !ends)
        fail(line_no, column + static_cast<int>(i), "expected two hex digits for the attribute");
      // Needs the check above: with both digits present i + 2 is at most the length, where substr
      // gives an empty string rather than throwing.
      const std::u32string after = cps.substr(i + 2);
      // Held in a variable because `rest` is a view into it.
      const std::string after_text = encode_utf8(after);
      const std::string_view rest = trim(after_text);
      if (!rest.empty() && rest[0] != '#')
        fail(line_no, column + static_cast<int>(i) + 2, "unexpected text after the attribute");
      const char32_t key = cps[0];
      // key_attr tries the fixed keys first, so a definition of one would have no effect.
      if (is_fixed_key(key))
        fail(line_no, column,
             pc::quoted(encode_utf8(key)) + " always means colour " + encode_utf8(key) +
                 " on black");
      for (const auto& k : src_.keys)
        if (k.first == key)
          fail(line_no, column, "key " + pc::quoted(encode_utf8(key)) + " defined twice");
      src_.keys.emplace_back(key, static_cast<std::uint8_t>(*hi * 16 + *lo));
    }
  }

  void place(const std::vector<std::string_view>& w, int line_no, int column) {
    if (w.size() != 5) fail(line_no, column, "expected 'place COLUMN ROW KEY SETTING'");
    Placement p;
    p.line = line_no;
    // stoi throws one exception for text that is no number and another for one too large for an
    // int; both end in the same message.
    try {
      p.column = std::stoi(std::string(w[1]));
      p.row = std::stoi(std::string(w[2]));
    } catch (const std::exception&) {
      fail(line_no, column, "COLUMN and ROW are numbers");
    }
    if (p.column < 1 || p.column > grid_columns || p.row < 1 || p.row > grid_rows)
      fail(line_no, column, "the place is off the screen (columns 1-80, rows 1-25)");
    p.key = single_key(w[3], line_no, column);
    if (!is_identifier(w[4]))
      fail(line_no, column, pc::quoted(std::string(w[4])) + " is not a setting name");
    // Only the form of the name is checked here. Whether such a setting exists is found out in
    // compose, which has the settings.
    p.setting = std::string(w[4]);
    src_.places.push_back(std::move(p));
  }

  // Replaces keys by attributes once all lines are read: first the fill, which the grid needs,
  // then the grid, then the places.
  void resolve() {
    std::optional<std::uint8_t> fill;
    // Two hex digits are the attribute itself, so "1F" gives 0x1F. Anything else must be a single
    // key: the default "7" is light grey on black.
    if (fill_text_.size() == 2 && hex_digit(fill_text_[0]) && hex_digit(fill_text_[1]))
      fill = static_cast<std::uint8_t>(*hex_digit(fill_text_[0]) * 16 + *hex_digit(fill_text_[1]));
    else
      fill = key_attr(src_, single_key(fill_text_, fill_line_, 0));
    if (!fill)
      fail(fill_line_, 0, "undefined attribute key " + pc::quoted(fill_text_) + " for fill");
    src_.fill_attr = *fill;
    for (int row = 0; row < grid_rows; ++row) {
      const AttrLine& a = attrs_[row];
      for (int col = 0; col < grid_columns; ++col) {
        // A blank, or a row that ends before column 80, takes the fill attribute.
        std::uint8_t attr = *fill;
        if (col < static_cast<int>(a.keys.size()) && a.keys[col] != ' ') {
          auto v = key_attr(src_, a.keys[col]);
          if (!v)
            fail(a.line, col + 1,
                 "undefined attribute key " + pc::quoted(encode_utf8(a.keys[col])));
          attr = *v;
        }
        pc::TextPage(src_.grid).attr_at(col + 1, row + 1) = attr;
      }
    }
    for (Placement& p : src_.places) {
      auto v = key_attr(src_, p.key);
      if (!v || p.key == ' ')
        fail(p.line, 0, "undefined attribute key " + pc::quoted(encode_utf8(p.key)));
      p.attr = *v;
    }
  }

  std::string file_;
  std::vector<std::string_view> lines_;
  std::size_t next_ = 0;
  ScreenSource src_;
  bool have_chars_ = false, have_attrs_ = false;
  int fill_line_ = 0;
  std::string fill_text_ = "7";
  // Starts at -1, which is no line's number, so the hint cannot appear before a grid was read.
  int after_grid_ = -1;
  std::vector<AttrLine> attrs_;
};

}  // namespace

// A fixed key gives 0 to 15, which leaves the background black and the blink bit clear. nullopt
// means the key is not defined.
std::optional<std::uint8_t> key_attr(const ScreenSource& source, char32_t key) {
  if (is_fixed_key(key)) return static_cast<std::uint8_t>(*hex_digit(key));
  for (const auto& k : source.keys)
    if (k.first == key) return k.second;
  return std::nullopt;
}

ScreenSource parse_screen(std::string_view text, const std::string& file) {
  return Parser(text, file).run();
}

ScreenSource load_screen(const std::string& path) {
  // The text is a temporary that lives until parse_screen has returned, which is as long as the
  // parser's views need it.
  return parse_screen(read_file_bytes(path), path);
}

// Works on a copy, so one source can be composed with different settings. Places are written in
// source order, and where two overlap the later one wins.
pc::TextScreen compose(const ScreenSource& source, const Settings& settings) {
  pc::TextScreen cells = source.grid;
  for (const Placement& p : source.places) {
    const Setting* s = settings.find(p.setting);
    if (!s) throw ArtError(source.file, p.line, 0, "unknown setting " + pc::quoted(p.setting));
    // From column 78 three characters fit, as 77 + 3 = 80, and four do not. A value is refused
    // rather than cut or wrapped.
    if (p.column - 1 + static_cast<int>(s->value.size()) > grid_columns)
      throw ArtError(source.file, p.line, 0,
                     "setting " + pc::quoted(p.setting) + " (" + std::to_string(s->value.size()) +
                         " characters) runs past column 80");
    // Each byte of the value fills one cell and serves directly as its character code. Cells after
    // a short value keep what the grid has.
    for (std::size_t i = 0; i < s->value.size(); ++i) {
      pc::TextPage(cells).put(p.column + static_cast<int>(i), p.row,
                              static_cast<std::uint8_t>(s->value[i]), p.attr);
    }
  }
  return cells;
}

std::string describe_attr(std::uint8_t attr) {
  static const char* const names[16] = {"black",     "blue",          "green",       "cyan",
                                        "red",       "magenta",       "brown",       "light grey",
                                        "dark grey", "light blue",    "light green", "light cyan",
                                        "light red", "light magenta", "yellow",      "white"};
  // The low four bits choose the foreground and bits 4 to 6 the background, which therefore has
  // only the first eight names. 0x9E reads "yellow on blue, blinking".
  std::string s = std::string(names[attr & 15]) + " on " + names[(attr >> 4) & 7];
  if (attr & 0x80) s += ", blinking";
  return s;
}

}  // namespace artfmt
