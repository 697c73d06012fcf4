// Tokens made safe for a terminal: escaped control bytes, bounded length.
#include "pc/quoted.h"

namespace pc {
namespace {

// The length of the well-formed UTF-8 sequence at `s[i]` that is a
// printable character, or 0.
std::size_t printable_sequence(std::string_view s, std::size_t i) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  if (c >= 0x20 && c < 0x7F) return 1;
  std::size_t n = 0;
  char32_t cp = 0;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  const bool overlong = (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
  const bool bad = overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF);
  const bool c1 = cp >= 0x80 && cp <= 0x9F;
  return bad || c1 ? 0 : n;
}

// `token` escaped, cut after `max_chars` characters (0: never).
std::string escaped(std::string_view token, std::size_t max_chars) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  std::size_t chars = 0, i = 0;
  while (i < token.size()) {
    if (max_chars && chars == max_chars) return out + "...";
    if (std::size_t n = printable_sequence(token, i)) {
      out.append(token.substr(i, n));
      i += n;
    } else {
      const auto c = static_cast<unsigned char>(token[i++]);
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 0xF];
    }
    ++chars;
  }
  return out;
}

}  // namespace

std::string printable(std::string_view token) {
  return escaped(token, quoted_max_chars);
}

std::string printable_message(std::string_view message) {
  return escaped(message, 0);
}

std::string quoted(std::string_view token, char mark) {
  return mark + printable(token) + mark;
}

}  // namespace pc
