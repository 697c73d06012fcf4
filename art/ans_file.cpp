// .ANS: ANSI escape art as the PC ANSI editors write it.  CP437 bytes are
// characters written at the cursor, which moves right and wraps after column
// 80; CR, LF, ESC and SUB (0x1A, the end of the art) are the controls.
// Escape sequences ESC [ params final:
//   m  colours: 0 reset (light grey on black), 1 bold = bright foreground,
//      5 blink = attribute bit 7, 22/25 their ends, 30-37 foreground,
//      40-47 background, 39/49 the defaults, 90-97/100-107 the bright ones
//   A B C D  cursor up, down, right, left;  H f  position (row;column)
//   s u  save and restore the cursor;  J  clear (2: the screen);  K  clear to
//   the end of the line;  others (modes, 24-bit colours) are skipped.
// After column 80 the wrap is pending until the next character, so a full row
// followed by CR LF gives one row, as in terminals; the writer never relies on
// that: it ends short rows with CR LF and lets full rows wrap.
// Cells never written are spaces in light grey on black.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "art/error.h"
#include "art/formats.h"
#include "pc/cp437.h"
#include "pc/text_attr.h"
#include "pc/text_page.h"

namespace artfmt {
namespace {

constexpr int columns = pc::text_columns;
constexpr int rows = pc::text_rows;
constexpr std::uint8_t blank_attr = 0x07;

bool is_control(std::uint8_t c) {
  return c == 0x0A || c == 0x0D || c == 0x1A || c == 0x1B;
}

struct Pen {
  int fg = 7, bg = 0;
  bool bold = false, blink = false;
  std::uint8_t attr() const {
    return static_cast<std::uint8_t>(fg | (bold ? 8 : 0) | bg << 4 | (blink ? 0x80 : 0));
  }
};

class AnsReader {
 public:
  AnsReader(std::string_view data, const std::string& file) : data_(data), file_(file) {
    for (int i = 0; i < columns * rows; ++i) {
      out_.cells[i * 2] = ' ';
      out_.cells[i * 2 + 1] = blank_attr;
    }
  }

  ArtFile run() {
    while (pos_ < data_.size()) {
      const auto c = static_cast<std::uint8_t>(data_[pos_]);
      if (c == 0x1A) break;
      if (c == 0x1B) {
        escape();
        continue;
      }
      ++pos_;
      if (c == '\r') {
        col_ = 1;
      } else if (c == '\n') {
        col_ = 1;
        ++row_;
      } else {
        put(c);
      }
    }
    return std::move(out_);
  }

 private:
  // Line and column in the file, for messages.
  [[noreturn]] void fail(std::size_t at, const std::string& message) const {
    int line = 1, column = 1;
    for (std::size_t i = 0; i < at && i < data_.size(); ++i) {
      if (data_[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    throw ArtError(file_, line, column, message);
  }

  void put(std::uint8_t c) {
    if (col_ > columns) {
      col_ = 1;
      ++row_;
    }
    if (row_ > rows)
      fail(pos_ - 1, "the art runs on to row " + std::to_string(row_) + "; a screen has 25 rows");
    pc::TextPage(out_.cells).put(col_, row_, c, pen_.attr());
    ++col_;
  }

  void clear(int from_cell, int to_cell) {
    for (int i = from_cell; i < to_cell && i < columns * rows; ++i) {
      out_.cells[i * 2] = ' ';
      out_.cells[i * 2 + 1] = pen_.attr();
    }
  }

  void escape() {
    const std::size_t start = pos_;
    ++pos_;
    if (pos_ >= data_.size() || data_[pos_] != '[') return;  // a lone ESC is skipped
    ++pos_;
    std::string params;
    while (pos_ < data_.size() && data_[pos_] >= 0x20 && data_[pos_] <= 0x3F)
      params += data_[pos_++];
    if (pos_ >= data_.size()) fail(start, "truncated: the file ends inside an escape sequence");
    const char final = data_[pos_++];
    if (final < 0x40 || final > 0x7E) fail(start, "a broken escape sequence");
    if (!params.empty() && (params[0] < '0' || params[0] > ';')) return;  // private modes (ESC[?7h)
    std::vector<int> p;
    std::size_t i = 0;
    while (i <= params.size()) {
      std::size_t j = params.find(';', i);
      if (j == std::string::npos) j = params.size();
      const std::string part = params.substr(i, j - i);
      p.push_back(part.empty() ? -1 : std::min(std::atoi(part.c_str()), 9999));
      i = j + 1;
    }
    const auto arg = [&](std::size_t k, int dflt) {
      return k < p.size() && p[k] > 0 ? p[k] : dflt;
    };
    const int visible_col = std::min(col_, columns);
    switch (final) {
      case 'm':
        for (int v : p) sgr(v < 0 ? 0 : v);
        break;
      case 'A':
        row_ = std::max(1, row_ - arg(0, 1));
        col_ = visible_col;
        break;
      case 'B':
        row_ += arg(0, 1);
        col_ = visible_col;
        break;
      case 'C':
        col_ = std::min(columns, visible_col + arg(0, 1));
        break;
      case 'D':
        col_ = std::max(1, visible_col - arg(0, 1));
        break;
      case 'H':
      case 'f':
        row_ = arg(0, 1);
        col_ = std::min(columns, arg(1, 1));
        break;
      case 's':
        saved_row_ = row_, saved_col_ = col_;
        break;
      case 'u':
        row_ = saved_row_, col_ = saved_col_;
        break;
      case 'J':
        if (p[0] == 2) {
          clear(0, columns * rows);
          row_ = col_ = 1;
        } else if (p[0] <= 0) {
          clear((row_ - 1) * columns + visible_col - 1, columns * rows);
        }
        break;
      case 'K':
        if (p[0] <= 0 && row_ <= rows)
          clear((row_ - 1) * columns + visible_col - 1, row_ * columns);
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
    } else if (v == 22) {
      pen_.bold = false;
    } else if (v == 25) {
      pen_.blink = false;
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
  int row_ = 1, col_ = 1;  // col_ 81: the wrap is pending
  int saved_row_ = 1, saved_col_ = 1;
  Pen pen_;
  ArtFile out_;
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

}  // namespace

ArtFile read_ans(std::string_view bytes, const std::string& file) {
  const SauceSplit split = split_sauce(bytes);
  ScreenInfo info;
  std::vector<std::string> warnings;
  if (split.sauce) {
    const Sauce& s = *split.sauce;
    if (s.data_type == sauce::character && s.tinfo[0] != 0 && s.tinfo[0] != columns)
      throw ArtError(file, "the SAUCE record gives a width of " + std::to_string(s.tinfo[0]) +
                               " columns; a screen is 80 columns wide");
    if (s.flags & sauce::flag_ice_colours)
      warnings.push_back(file +
                         ": the art uses iCE colours (bright backgrounds); the programs show "
                         "attribute bit 7 as blinking");
    info = info_from(s);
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
  ArtFile out = AnsReader(data, file).run();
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
      if (is_control(ch)) {
        char code[8];
        std::snprintf(code, sizeof code, "0x%02X", ch);
        const std::string message =
            std::string("character ") + code +
            " is a control code in .ANS files; save this screen as .bin or .xb";
        if (chars_line > 0) throw ArtError(file, chars_line + r + 1, c + 1, message);
        throw ArtError(file, "column " + std::to_string(c + 1) + ", row " + std::to_string(r + 1) +
                                 ": " + message);
      }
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
  s.flags = sauce::flag_9_dot;
  s.font = "IBM VGA";
  return out + sauce_trailer(s);
}

}  // namespace artfmt
