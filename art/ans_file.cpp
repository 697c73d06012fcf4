// .ANS: ANSI escape art as the PC ANSI editors write it and DOS's ANSI
// console driver shows it.  CP437 bytes are characters written at the
// cursor (see DosConsole: a character in column 80 wraps at once); CR, LF,
// TAB, ESC and SUB (0x1A, the end of the art) are the controls, and every
// other byte is the glyph the driver prints for it.
// Escape sequences ESC [ params final:
//   m  colours: 0 reset (light grey on black), 1 bold = bright foreground,
//      5 blink = attribute bit 7, 7 reverse (the colours swap, brightness and
//      blink stay), 8 concealed (the foreground takes the background's
//      colour), 22/25/27/28 their ends, 30-37 foreground, 40-47 background,
//      39/49 the defaults, 90-97/100-107 the bright ones
//   A B C D  cursor up, down, right, left;  H f  position (row;column)
//   s u  save and restore the cursor;  J  clear (2: the screen);  K  clear to
//   the end of the line;  others (modes, 24-bit colours) are skipped.
// The writer ends short rows with CR LF and lets full rows wrap, so that a
// reader that holds the wrap until the next character reads the same.
// Cells never written are spaces in light grey on black.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "art/dos_console.h"
#include "art/error.h"
#include "art/formats.h"
#include "art/piece.h"
#include "pc/cp437.h"
#include "pc/text_attr.h"
#include "pc/text_page.h"

namespace artfmt {
namespace {

constexpr int columns = pc::text_columns;
constexpr int rows = pc::text_rows;
constexpr int max_param = 9999;
constexpr std::size_t max_params = 32;  // more in one sequence are skipped

// The bytes an ANSI reader takes as controls, never as glyphs.
bool is_control(std::uint8_t c) {
  return c == 0x09 || c == 0x0A || c == 0x0D || c == 0x1A || c == 0x1B;
}

struct Pen {
  int fg = 7, bg = 0;
  bool bold = false, blink = false, reverse = false, conceal = false;
  std::uint8_t attr() const {
    int f = reverse ? bg : fg;
    const int b = reverse ? fg : bg;
    bool bright = bold;
    if (conceal) f = b, bright = false;
    return static_cast<std::uint8_t>(f | (bright ? 8 : 0) | b << 4 | (blink ? 0x80 : 0));
  }
};

class AnsReader {
 public:
  AnsReader(std::string_view data, const std::string& file)
      : data_(data), file_(file), console_(piece_) {}

  // The cells of the chosen rows, and notes on how the file was read.
  pc::TextScreen run(RowRange rows_chosen, std::vector<std::string>& notes) {
    while (pos_ < data_.size()) {
      const auto c = static_cast<std::uint8_t>(data_[pos_]);
      if (c == 0x1A) break;
      if (c == 0x1B) {
        escape();
        continue;
      }
      ++pos_;
      if (c == '\r') {
        console_.carriage_return();
      } else if (c == '\n') {
        console_.line_feed();
      } else if (c == '\t') {
        console_.tab();
      } else {
        put(c);
      }
    }
    note_skipped_rows(notes);
    const auto [line, column] = place(past_screen_at_);
    return screen_of(piece_, rows_chosen, file_, past_screen_at_ ? line : 0,
                     past_screen_at_ ? column : 0);
  }

 private:
  // Line and column in the file, for messages.
  std::pair<int, int> place(std::size_t at) const {
    int line = 1, column = 1;
    for (std::size_t i = 0; i < at && i < data_.size(); ++i) {
      if (data_[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    return {line, column};
  }

  [[noreturn]] void fail(std::size_t at, const std::string& message) const {
    const auto [line, column] = place(at);
    throw ArtError(file_, line, column, message);
  }

  void put(std::uint8_t c) {
    const int row = console_.row();
    if (!console_.write(c, pen_.attr()))
      fail(pos_ - 1, "the art runs on past row " + std::to_string(max_piece_rows));
    if (row > rows && past_screen_at_ == 0) past_screen_at_ = pos_ - 1;
  }

  void note_skipped_rows(std::vector<std::string>& notes) const {
    const std::vector<int> skipped = console_.rows_skipped_after_full_rows();
    if (skipped.empty()) return;
    std::string list;
    for (std::size_t i = 0; i < skipped.size() && i < 5; ++i)
      list += (i == 0 ? "" : ", ") + std::to_string(skipped[i]);
    if (skipped.size() > 5) list += " and " + std::to_string(skipped.size() - 5) + " more";
    notes.push_back(file_ + ": a CR LF right after a full row leaves the next row empty, as DOS " +
                    "shows it (row" + (skipped.size() == 1 ? " " : "s ") + list +
                    "); the file may have been written for a terminal that holds the wrap "
                    "after column 80");
  }

  // A parameter, saturated at max_param.
  static int number(std::string_view digits) {
    int v = 0;
    for (char d : digits) {
      if (d < '0' || d > '9') return -1;
      v = std::min(max_param, v * 10 + (d - '0'));
    }
    return v;
  }

  void escape() {
    const std::size_t start = pos_;
    ++pos_;
    if (pos_ >= data_.size() || data_[pos_] != '[') return;  // a lone ESC is skipped
    ++pos_;
    const std::size_t params_from = pos_;
    while (pos_ < data_.size() && data_[pos_] >= 0x20 && data_[pos_] <= 0x3F) ++pos_;
    if (pos_ >= data_.size()) fail(start, "truncated: the file ends inside an escape sequence");
    const std::string_view params = data_.substr(params_from, pos_ - params_from);
    const char final = data_[pos_++];
    if (final < 0x40 || final > 0x7E) fail(start, "a broken escape sequence");
    if (!params.empty() && (params[0] < '0' || params[0] > ';')) return;  // private modes (ESC[?7h)
    std::vector<int> p;
    for (std::size_t i = 0; i <= params.size() && p.size() < max_params;) {
      std::size_t j = params.find(';', i);
      if (j == std::string_view::npos) j = params.size();
      const std::string_view part = params.substr(i, j - i);
      p.push_back(part.empty() ? -1 : number(part));
      i = j + 1;
    }
    const auto arg = [&](std::size_t k, int dflt) {
      return k < p.size() && p[k] > 0 ? p[k] : dflt;
    };
    switch (final) {
      case 'm':
        for (int v : p) sgr(v < 0 ? 0 : v);
        break;
      case 'A':
        console_.up(arg(0, 1));
        break;
      case 'B':
        console_.down(arg(0, 1));
        break;
      case 'C':
        console_.right(arg(0, 1));
        break;
      case 'D':
        console_.left(arg(0, 1));
        break;
      case 'H':
      case 'f':
        console_.move_to(arg(0, 1), arg(1, 1));
        break;
      case 's':
        console_.save();
        break;
      case 'u':
        console_.restore();
        break;
      case 'J':
        if (p[0] == 2) {
          console_.clear_screen(pen_.attr());
        } else if (p[0] <= 0) {
          console_.clear_to_end(pen_.attr());
        }
        break;
      case 'K':
        if (p[0] <= 0) console_.clear_to_line_end(pen_.attr());
        break;
      default:
        break;
    }
  }

  void sgr(int v) {
    if (v == 0) {
      pen_ = Pen{};
    } else if (v == 1) {
      pen_.bold = true;
    } else if (v == 5 || v == 6) {
      pen_.blink = true;
    } else if (v == 7) {
      pen_.reverse = true;
    } else if (v == 8) {
      pen_.conceal = true;
    } else if (v == 22) {
      pen_.bold = false;
    } else if (v == 25) {
      pen_.blink = false;
    } else if (v == 27) {
      pen_.reverse = false;
    } else if (v == 28) {
      pen_.conceal = false;
    } else if (v >= 30 && v <= 37) {
      pen_.fg = pc::pc_colour(v - 30);
    } else if (v == 39) {
      pen_.fg = 7;
    } else if (v >= 40 && v <= 47) {
      pen_.bg = pc::pc_colour(v - 40);
    } else if (v == 49) {
      pen_.bg = 0;
    } else if (v >= 90 && v <= 97) {
      pen_.fg = pc::pc_colour(v - 90), pen_.bold = true;
    } else if (v >= 100 && v <= 107) {
      pen_.bg = pc::pc_colour(v - 100), pen_.blink = true;
    }
  }

  std::string_view data_;
  const std::string& file_;
  std::size_t pos_ = 0;
  std::size_t past_screen_at_ = 0;  // the first byte written below row 25
  Piece piece_;
  DosConsole console_;
  Pen pen_;
};

bool font_says_utf8(const Sauce& s) {
  std::string font;
  for (char c : s.font) font += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return font.find("utf-8") != std::string::npos || font.find("utf8") != std::string::npos;
}

// Valid UTF-8 with at least one character beyond ASCII: CP437 art almost
// never is, as its block and line characters follow each other.
bool looks_utf8(std::string_view data) {
  bool beyond_ascii = false;
  for (std::size_t i = 0; i < data.size();) {
    if (static_cast<std::uint8_t>(data[i]) < 0x80) {
      ++i;
      continue;
    }
    if (!pc::cp437::decode_utf8(data, i)) return false;
    beyond_ascii = true;
  }
  return beyond_ascii;
}

// The CP437 characters of UTF-8 art; escapes and controls are ASCII and
// pass as they stand.
std::string utf8_to_cp437(std::string_view data, const std::string& file,
                          std::vector<std::string>& warnings) {
  std::string out;
  int missing = 0;
  std::string first_missing;
  for (std::size_t i = 0; i < data.size();) {
    const std::size_t at = i;
    const std::optional<char32_t> cp = pc::cp437::decode_utf8(data, i);
    if (!cp) {
      throw ArtError(file, "byte " + std::to_string(at) +
                               ": not UTF-8, though the SAUCE record says the art is");
    }
    const std::optional<std::uint8_t> code = pc::cp437::from_unicode(*cp);
    if (!code) {
      char name[16];
      std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(*cp));
      if (missing++ == 0) first_missing = std::string(name) + " at byte " + std::to_string(at);
    }
    out += static_cast<char>(code.value_or('?'));
  }
  if (missing > 0) {
    warnings.push_back(file + ": " + std::to_string(missing) + " character" +
                       (missing == 1 ? " has" : "s have") +
                       " no CP437 form and became \"?\" (the first is " + first_missing + ")");
  }
  return out;
}

// The characters that no ANSI reader takes as glyphs (○ ◙ ♪ → ←) have no
// .ANS form: the cells holding them are named, the first at its place in
// the source where there is one.
void refuse_controls(const pc::ConstTextPage& page, const std::string& file, int chars_line) {
  std::vector<std::pair<int, int>> found;  // column, row
  std::uint8_t first = 0;
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= columns; ++c) {
      if (!is_control(page.char_at(c, r))) continue;
      if (found.empty()) first = page.char_at(c, r);
      found.emplace_back(c, r);
    }
  }
  if (found.empty()) return;
  char code[8];
  std::snprintf(code, sizeof code, "0x%02X", first);
  std::string message = std::string("character ") + code +
                        " is a control code in .ANS files (an ANSI reader moves the cursor or "
                        "stops there); save this screen as .bin or .xb";
  if (found.size() > 1) {
    message += "; " + std::to_string(found.size()) + " cells hold such characters:";
    for (std::size_t i = 0; i < found.size() && i < 8; ++i)
      message += (i == 0 ? " " : ", ") + std::string("column ") + std::to_string(found[i].first) +
                 " row " + std::to_string(found[i].second);
    if (found.size() > 8) message += " and " + std::to_string(found.size() - 8) + " more";
  }
  const auto [c, r] = found.front();
  if (chars_line > 0) throw ArtError(file, chars_line + r, c, message);
  throw ArtError(file,
                 "column " + std::to_string(c) + ", row " + std::to_string(r) + ": " + message);
}

}  // namespace

ArtFile read_ans(std::string_view bytes, const std::string& file, RowRange rows) {
  const SauceSplit split = split_sauce(bytes);
  ScreenInfo info;
  std::vector<std::string> warnings;
  if (split.sauce) {
    const Sauce& s = *split.sauce;
    if (s.data_type == sauce::character && s.tinfo[0] != 0 && s.tinfo[0] != columns)
      throw ArtError(file, "the SAUCE record gives a width of " + std::to_string(s.tinfo[0]) +
                               " columns; a screen is 80 columns wide");
    info = info_from(s);
    warn_sauce_font(s, file, warnings);
  }
  std::string_view data = bytes.substr(0, split.data_size);
  std::string converted;
  std::vector<std::string> notes;
  const bool sauce_utf8 = split.sauce && font_says_utf8(*split.sauce);
  if (sauce_utf8 || looks_utf8(data)) {
    converted = utf8_to_cp437(data, file, warnings);
    data = converted;
    notes.push_back(file + ": read as UTF-8 (" +
                    (sauce_utf8 ? std::string("its SAUCE font field says so")
                                : std::string("the art is UTF-8 with characters beyond ASCII")) +
                    ") and taken to the CP437 characters it shows");
  }
  ArtFile out;
  out.cells = AnsReader(data, file).run(rows, notes);
  if (split.sauce && (split.sauce->flags & sauce::flag_ice_colours))
    warn_ice_colours(out.cells, file, warnings);
  out.info = info;
  out.warnings = warnings;
  out.notes = notes;
  return out;
}

std::string write_ans(const pc::TextScreen& cells, const ScreenInfo& info, const std::string& date,
                      const std::string& file, int chars_line) {
  const auto blank = [&](int cell) {
    return cells[cell * 2] == ' ' && cells[cell * 2 + 1] == blank_attr;
  };
  const pc::ConstTextPage page(cells);
  refuse_controls(page, file, chars_line);
  std::string out = "\x1B[0m";
  std::uint8_t pen = blank_attr;
  bool previous_full = false;
  for (int r = 0; r < rows; ++r) {
    int last = columns - 1;
    while (last >= 0 && blank(r * columns + last)) --last;
    // After a full row, an empty one still gets its first cell, so that no
    // reader has to decide whether CR LF after a wrap starts a new row.
    if (previous_full && last < 0) last = 0;
    for (int c = 0; c <= last; ++c) {
      const std::uint8_t ch = page.char_at(c + 1, r + 1);
      const std::uint8_t attr = page.attr_at(c + 1, r + 1);
      if (attr != pen) {
        out += pc::sgr_change(pen, attr);
        pen = attr;
      }
      out += static_cast<char>(ch);
    }
    previous_full = last == columns - 1;
    if (!previous_full && r + 1 < rows) out += "\r\n";
  }
  out += "\x1B[0m";
  Sauce s = sauce_for(info, date);
  s.file_size = static_cast<std::uint32_t>(out.size());
  s.data_type = sauce::character;
  s.file_type = sauce::ansi;
  s.tinfo[0] = columns;
  s.tinfo[1] = rows;
  s.font = "IBM VGA";
  return out + sauce_trailer(s);
}

}  // namespace artfmt
