/*
 * Turns scroll text written with brace markup into bytes, and such bytes back into text. Both
 * directions read one table of commands, so their names, byte values and operand counts cannot
 * drift apart. Parsing walks the text once, tracks line and column for its messages, and throws at
 * the first mistake. Formatting chooses spellings that parsing turns back into the same bytes,
 * except for zeros at the end, so a change to one side needs its match in the other.
 */
#include "markup.h"

#include <charconv>
#include <sstream>

#include "intro/block.h"
#include "kit_error.h"
#include "pc/quoted.h"

namespace introkit {

std::string place(const std::string& file, int line, int column) {
  std::string s = file;
  if (line > 0) s += ":" + std::to_string(line);
  if (column > 0) s += ":" + std::to_string(column);
  return s;
}

namespace {

struct Command {
  const char* name;
  std::uint8_t byte;
  // How many bytes follow the command byte: parsing demands exactly this many numbers, and
  // formatting takes the same number of bytes as operands.
  int operands;
};
constexpr Command commands[] = {
    {"restart", intro::SCROLL_RESTART, 0}, {"faster", intro::SCROLL_FASTER, 0},
    {"slower", intro::SCROLL_SLOWER, 0},   {"cycle", intro::CYCLE_BEGIN, 3},
    {"restore", intro::CYCLE_RESTORE, 0},  {"drop", intro::CYCLE_DROP, 0},
    {"copy", intro::COPY_COLOURS, 3},
};

const Command* command_for(std::uint8_t byte) {
  for (const Command& c : commands) {
    if (c.byte == byte) return &c;
  }
  return nullptr;
}

}  // namespace

std::vector<std::uint8_t> parse_markup(std::string_view text, const std::string& file) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  std::vector<std::uint8_t> out;
  int line = 1, column = 1;
  std::size_t i = 0;
  // Never returns, and the code after each call relies on that, such as the read of args[0] once
  // the count has been checked.
  auto fail = [&](int l, int c, const std::string& what) -> void {
    throw KitError(place(file, l, c) + ": " + what);
  };
  while (i < text.size()) {
    char ch = text[i];
    // Gives no byte and no column, so CR LF counts as a single line break.
    if (ch == '\r') {
      ++i;
      continue;
    }
    if (ch == '\n') {
      out.push_back(' ');
      ++i, ++line, column = 1;
      continue;
    }
    // Must come before the test for a single brace: "{{{faster}" is a literal brace followed by a
    // command.
    if (ch == '{' && i + 1 < text.size() && text[i + 1] == '{') {
      out.push_back('{');
      i += 2, column += 2;
      continue;
    }
    if (ch == '{') {
      std::size_t close = text.find('}', i);
      std::size_t newline = text.find('\n', i);
      // With no further line break, newline is npos, the largest value, so a command on the last
      // line still passes.
      if (close == std::string_view::npos || close > newline) fail(line, column, "unclosed \"{\"");
      std::istringstream words(std::string(text.substr(i + 1, close - i - 1)));
      std::string name;
      words >> name;
      std::vector<int> args;
      std::string word;
      while (words >> word) {
        int v = -1;
        auto [p, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
        // "12x" fails because p stops at the x, "-1" fails the range test, and a number too big
        // for an int sets ec.
        if (ec != std::errc() || p != word.data() + word.size() || v < 0 || v > 255) {
          fail(line, column,
               pc::quoted(word, '"') + " in {" + pc::printable(name) +
                   "} is not a number from 0 to 255");
        }
        args.push_back(v);
      }
      bool known = false;
      if (name == "char") {
        known = true;
        if (args.size() != 1) fail(line, column, "{char N} takes one number");
        out.push_back(static_cast<std::uint8_t>(args[0]));
      }
      for (const Command& c : commands) {
        if (name != c.name) continue;
        known = true;
        if (static_cast<int>(args.size()) != c.operands) {
          fail(line, column,
               "{" + pc::printable(name) + "} takes " + std::to_string(c.operands) + " numbers");
        }
        out.push_back(c.byte);
        for (int a : args) out.push_back(static_cast<std::uint8_t>(a));
      }
      if (!known)
        fail(line, column,
             "unknown markup {" + pc::printable(text.substr(i + 1, close - i - 1)) + "}");
      column += static_cast<int>(close - i + 1);
      i = close + 1;
      continue;
    }
    auto u = static_cast<unsigned char>(ch);
    if (u < 32 || u > 126) {
      fail(line, column,
           "character " + std::to_string(u) + " is not plain ASCII; write {char N} for byte N");
    }
    out.push_back(u);
    ++i, ++column;
  }
  return out;
}

std::string format_markup(const std::vector<std::uint8_t>& bytes) {
  std::size_t n = bytes.size();
  while (n > 0 && bytes[n - 1] == 0) --n;
  std::string out;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < n; ++i) {
    std::uint8_t b = bytes[i];
    const Command* c = command_for(b);
    // Measured against the full size, not n: in a final {cycle 4 8 0} the zero operand was trimmed
    // from n but is still written here.
    if (c && i + c->operands < bytes.size()) {
      out += "{";
      out += c->name;
      for (int k = 1; k <= c->operands; ++k) out += " " + std::to_string(bytes[i + k]);
      out += "}";
      i += c->operands;
    } else if (c) {
      // A command byte with too few bytes after it cannot be written as a command, so it goes out
      // as a number.
      out += "{char " + std::to_string(b) + "}";
    } else if (b == '{') {
      out += "{{";
    } else if (b == ' ' && out.size() - line_start > 72 && i + 1 < n) {
      // The break reads back as one space. A space in last place stays a space, since parsing
      // drops line breaks at the end.
      out += '\n';
      line_start = out.size();
    } else if (b >= 32 && b <= 126) {
      out += static_cast<char>(b);
    } else {
      out += "{char " + std::to_string(b) + "}";
    }
  }
  out += '\n';
  return out;
}

}  // namespace introkit
