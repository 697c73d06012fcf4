// Tokens made safe for a terminal: escaped control bytes, bounded length.
#include "pc/quoted.h"

#include <optional>

#include "pc/cp437.h"

namespace pc {
namespace {

// The length of the well-formed UTF-8 sequence at `s[i]` that is a
// printable character, or 0.
std::size_t printable_sequence(std::string_view s, std::size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c >= 0x20 && c < 0x7F) return 1;
  std::size_t end = i;
  const std::optional<char32_t> cp = cp437::decode_utf8(s, end);
  const bool control = !cp || *cp < 0x20 || (*cp >= 0x7F && *cp <= 0x9F);
  return control ? 0 : end - i;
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
