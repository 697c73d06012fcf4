/*
 * Parses a tune source line by line into a Song. An unindented line is a directive, and an
 * indented one continues the track, pattern or order opened before it. Tracks are lists of cells,
 * patterns copy whole tracks into their channels, and the order lists patterns. Names are looked
 * up as soon as they are met, so samples, aliases, tracks and patterns must be defined above the
 * lines that use them. The first fault throws with the current line number.
 */
#include "tools/modc/tune_source.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <sstream>
#include <vector>

#include "pc/quoted.h"

namespace modc {
namespace {

// Indexed by (octave - 1) * 12 + semitone, so C-2 is entry 12, period 428.
constexpr std::array<std::uint16_t, 36> periods = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,  // octave 1
    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,  // octave 2
    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113,  // octave 3
};

// Splits at white space outside quotes. The quotes stay in the word for unquote to remove, so "My
// Tune" is one word.
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::string w;
  bool quoted = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      w += c;
    } else if (!quoted && c == '#' && w.empty()) {
      break;
    } else if (!quoted && std::isspace(static_cast<unsigned char>(c))) {
      if (!w.empty()) out.push_back(w), w.clear();
    } else {
      w += c;
    }
  }
  if (!w.empty()) out.push_back(w);
  return out;
}

std::string unquote(const std::string& s) {
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
  return s;
}

// Holds the state of a single parse: line number, open block and name tables all build up from
// line to line, so a second source needs a new Parser.
class Parser {
 public:
  Parser(const std::string& file) : file_(file) {}

  Song parse(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
      ++line_no_;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::vector<std::string> w = words(line);
      // Blank and comment lines are skipped before the block is touched, so they may stand inside
      // a track, pattern or order.
      if (w.empty()) continue;
      const bool indented = std::isspace(static_cast<unsigned char>(line[0]));
      if (indented) {
        continuation(w);
        continue;
      }
      // Cleared first, so that indented lines after a directive such as tempo or sample are
      // refused rather than added to an older block.
      block_ = Block::none;
      directive(w);
    }
    finish_pattern();
    if (song_.order.empty()) fail("no order");
    return song_;
  }

 private:
  enum class Block { none, track, pattern, order };
  struct Track {
    int instrument = 0;
    std::vector<Cell> cells;
  };

  // Being noreturn, it lets number and instrument end without a return value. For a fault found
  // after the loop, the line is the last one read.
  [[noreturn]] void fail(const std::string& what) const {
    throw SourceError(file_ + ":" + std::to_string(line_no_) + ": " + what);
  }

  int number(const std::string& s, int lo, int hi) const {
    try {
      std::size_t used = 0;
      int v = std::stoi(s, &used);
      // stoi stops at the first character it can't use, so "12x" is caught by comparing the used
      // length. Text that isn't a number, or overflows an int, reaches the same message through
      // the catch.
      if (used == s.size() && v >= lo && v <= hi) return v;
    } catch (const std::exception&) {
    }
    fail("expected a number " + std::to_string(lo) + ".." + std::to_string(hi) + ", got " +
         pc::quoted(s));
  }

  // Instruments count from 1 in definition order, because 0 in a cell means none.
  int instrument(const std::string& id) const {
    for (std::size_t i = 0; i < song_.samples.size(); ++i)
      if (song_.samples[i].id == id) return static_cast<int>(i) + 1;
    fail("no sample " + pc::quoted(id));
  }

  void directive(const std::vector<std::string>& w) {
    const std::string& d = w[0];
    finish_pattern();
    if (d == "title" && w.size() == 2) {
      song_.title = unquote(w[1]);
    } else if (d == "tempo" && w.size() == 2) {
      song_.tempo_bpm = number(w[1], 32, 255);
    } else if (d == "speed" && w.size() == 2) {
      song_.speed = number(w[1], 1, 31);
    } else if (d == "sample" && w.size() >= 3) {
      if (song_.samples.size() == 31) fail("more than 31 samples");
      SampleSpec s{w[1], unquote(w[2]), {}};
      for (std::size_t i = 3; i < w.size(); ++i) {
        std::size_t eq = w[i].find('=');
        if (eq == std::string::npos) fail("expected key=value, got " + pc::quoted(w[i]));
        // Splits at the first =, so a value may contain more of them; a repeated key keeps its
        // last value. The values stay text here and are checked when the sample is synthesised.
        s.params[w[i].substr(0, eq)] = w[i].substr(eq + 1);
      }
      song_.samples.push_back(std::move(s));
    } else if (d == "alias" && w.size() == 4 && w[2] == "=") {
      // The cell is built once, here, with no default instrument: an alias for a bare C-2 keeps
      // instrument 0 even in a track that has a sample, while C-2/bass fixes the instrument. An
      // alias may stand for an earlier alias.
      aliases_[w[1]] = cell(w[3], 0);
    } else if (d == "track" && (w.size() == 2 || w.size() == 3)) {
      std::string name = w[1];
      // Two forms are accepted, and the colon tells them apart: "track lead:" has no default
      // sample, "track lead bass:" gives its notes the sample bass.
      if (name.empty() || name.back() != ':') {
        if (w.size() == 3 && w[2].back() == ':') {
          current_track_ = name;
          tracks_[name] = Track{instrument(w[2].substr(0, w[2].size() - 1)), {}};
          block_ = Block::track;
          return;
        }
        fail("expected 'track NAME [SAMPLE]:'");
      }
      name.pop_back();
      current_track_ = name;
      // Defining a name again replaces the track for later lines; patterns already filled hold
      // copies of the old cells.
      tracks_[name] = Track{};
      block_ = Block::track;
    } else if (d == "pattern" && w.size() == 2) {
      if (pattern_ids_.count(w[1])) fail("pattern " + pc::quoted(w[1]) + " defined twice");
      // The id maps to the index the pattern is about to take, so this has to come before the
      // push_back.
      pattern_ids_[w[1]] = static_cast<int>(song_.patterns.size());
      song_.patterns.push_back(Pattern{});
      pattern_open_ = true;
      // A new pattern starts with no channel filled, and a channel that gets no line stays empty.
      filled_ = {};
      block_ = Block::pattern;
    } else if (d == "order") {
      block_ = Block::order;
      order(w, 1);
    } else {
      fail("unknown line " + pc::quoted(d));
    }
  }

  void continuation(const std::vector<std::string>& w) {
    switch (block_) {
      case Block::track: {
        Track& t = tracks_[current_track_];
        for (const std::string& token : w) {
          // The count is taken off before the cell is read, so it works on aliases as well: C-2*4
          // adds four equal rows.
          auto [text, count] = repeat(token);
          Cell c = cell(text, t.instrument);
          for (int i = 0; i < count; ++i) t.cells.push_back(c);
        }
        break;
      }
      case Block::pattern:
        pattern_line(w);
        break;
      case Block::order:
        order(w, 0);
        break;
      case Block::none:
        fail("indented line outside a track, pattern or order");
    }
  }

  // Splits at the last *; a token without one counts once.
  std::pair<std::string, int> repeat(const std::string& token) const {
    std::size_t star = token.rfind('*');
    if (star == std::string::npos) return {token, 1};
    return {token.substr(0, star), number(token.substr(star + 1), 1, 64)};
  }

  // NOTE[/SAMPLE][~EFFECT], ".", "^" (note cut), or an alias.
  Cell cell(const std::string& token, int default_instrument) const {
    // Aliases come first and match the whole token, so an alias hides a note of the same spelling,
    // and nothing can be added to it with / or ~.
    if (auto a = aliases_.find(token); a != aliases_.end()) return a->second;
    Cell c;
    std::string rest = token;
    std::string effect;
    // The effect is cut off before the sample, which fixes their order. C-2/bass~C20 leaves
    // C-2/bass, then C-2 with the sample bass: period 428, effect 0xC, parameter 0x20.
    if (std::size_t t = rest.find('~'); t != std::string::npos) {
      effect = rest.substr(t + 1);
      rest = rest.substr(0, t);
    }
    std::string inst;
    if (std::size_t s = rest.find('/'); s != std::string::npos) {
      inst = rest.substr(s + 1);
      rest = rest.substr(0, s);
    }
    if (rest == "^") {
      // A note cut is written as effect C, set volume, with volume 0.
      c.effect = 0xC;
      c.param = 0;
    } else if (rest != "." && !rest.empty()) {
      // Period 0 doubles as the answer for a name that isn't a note, so it must not reach the
      // cell.
      c.period = note_period(rest);
      if (c.period == 0) fail("bad note " + pc::quoted(rest) + " in " + pc::quoted(token));
      c.instrument =
          static_cast<std::uint8_t>(inst.empty() ? default_instrument : instrument(inst));
    }
    // An effect may stand alone: ~F06 leaves the note empty and sets just effect and parameter.
    if (!effect.empty()) {
      // The digits are checked by hand because stoul would also take a form like 0x1. Three hex
      // digits keep the effect within 0..15.
      const bool hex = effect.size() == 3 && std::all_of(effect.begin(), effect.end(), [](char h) {
                         return std::isxdigit(static_cast<unsigned char>(h)) != 0;
                       });
      if (!hex) fail("bad effect " + pc::quoted(effect) + " in " + pc::quoted(token));
      const unsigned v = static_cast<unsigned>(std::stoul(effect, nullptr, 16));
      c.effect = static_cast<std::uint8_t>(v >> 8);
      c.param = static_cast<std::uint8_t>(v & 0xFF);
    }
    return c;
  }

  // "N: track track*2 ..." fills channel N (1..4) from row 0.
  void pattern_line(const std::vector<std::string>& w) {
    // The check on the first character also keeps ch within 0..3 for the array accesses below.
    const std::string& head = w[0];
    if (head.size() != 2 || head[1] != ':' || head[0] < '1' || head[0] > '4')
      fail("expected a channel '1:' to '4:', got " + pc::quoted(head));
    const int ch = head[0] - '1';
    const std::string channel = "channel " + head.substr(0, 1);
    // A channel has to fit on one line, since a second line for it is refused.
    if (filled_[ch]) fail(channel + " given twice");
    filled_[ch] = true;
    Pattern& p = song_.patterns.back();
    int row = 0;
    for (std::size_t i = 1; i < w.size(); ++i) {
      auto [name, count] = repeat(w[i]);
      auto t = tracks_.find(name);
      if (t == tracks_.end()) fail("no track " + pc::quoted(name));
      for (int k = 0; k < count; ++k)
        for (const Cell& c : t->second.cells) {
          // Tested before the write, so row can't leave the pattern array.
          if (row >= rows) fail(channel + " runs past row 64");
          p[row++][ch] = c;
        }
    }
    // Short channels are refused instead of padded: a 16-row track needs *4, or other tracks after
    // it, to reach 64.
    if (row != rows) fail(channel + " has " + std::to_string(row) + " rows, not 64");
  }

  void finish_pattern() { pattern_open_ = false; }

  // A directive passes from = 1 to skip the word "order", a continuation line passes 0. Entries
  // are appended, so a long order can be spread over several lines.
  void order(const std::vector<std::string>& w, std::size_t from) {
    for (std::size_t i = from; i < w.size(); ++i) {
      auto [name, count] = repeat(w[i]);
      auto p = pattern_ids_.find(name);
      if (p == pattern_ids_.end()) fail("no pattern " + pc::quoted(name));
      for (int k = 0; k < count; ++k) song_.order.push_back(p->second);
    }
    // The module's order table has 128 entries.
    if (song_.order.size() > 128) fail("more than 128 orders");
  }

  std::string file_;
  int line_no_ = 0;
  Song song_;
  Block block_ = Block::none;
  std::map<std::string, Cell> aliases_;
  std::map<std::string, Track> tracks_;
  std::string current_track_;
  std::map<std::string, int> pattern_ids_;
  bool pattern_open_ = false;
  std::array<bool, channels> filled_{};
};

}  // namespace

std::uint16_t note_period(const std::string& note) {
  if (note.size() != 3) return 0;
  // The position of a letter is its semitone, with spaces standing for the black keys: C is 0, F
  // is 5, B is 11. C#2 becomes 12 + 0 + 1 = 13, period 404. Lower-case letters aren't found and
  // give 0.
  static const std::string letters = "C D EF G A B";
  std::size_t pos = letters.find(note[0]);
  if (pos == std::string::npos || note[0] == ' ') return 0;
  int semitone = static_cast<int>(pos);
  if (note[1] == '#') {
    // E and B have no sharp here; B#3 would otherwise index entry 36, one past the table.
    if (note[0] == 'E' || note[0] == 'B') return 0;
    ++semitone;
  } else if (note[1] != '-') {
    return 0;
  }
  if (note[2] < '1' || note[2] > '3') return 0;
  return periods[static_cast<std::size_t>((note[2] - '1') * 12 + semitone)];
}

Song parse_tune(const std::string& text, const std::string& file_name) {
  return Parser(file_name).parse(text);
}

}  // namespace modc
