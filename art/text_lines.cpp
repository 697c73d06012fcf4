/*
 * Cuts UTF-8 source text into lines, decodes them to code points and maps those to CP437 bytes and
 * back. split_lines, trim and strip_comment return views into the caller's text, which must
 * outlive them. Input that cannot be decoded or mapped comes back as nullopt, not as an exception.
 */
#include "art/text_lines.h"

#include <cstdio>

#include "pc/cp437.h"

namespace artfmt {

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    // For a, newline, b the last end is 3, so start becomes 4 and the loop stops; a final newline
    // adds no empty line.
    start = end + 1;
  }
  return lines;
}

std::optional<std::u32string> decode_utf8(std::string_view line, int* bad_column) {
  std::u32string out;
  for (std::size_t i = 0; i < line.size();) {
    const std::optional<char32_t> cp = pc::cp437::decode_utf8(line, i);
    if (!cp) {
      // Counts decoded code points, not bytes: after two good characters the column is 3, however
      // many bytes they took.
      if (bad_column) *bad_column = static_cast<int>(out.size()) + 1;
      return std::nullopt;
    }
    out.push_back(*cp);
  }
  return out;
}

std::string encode_utf8(char32_t cp) {
  std::string s;
  pc::cp437::append_utf8(s, cp);
  return s;
}

std::string encode_utf8(std::u32string_view text) {
  std::string s;
  for (char32_t cp : text) s += encode_utf8(cp);
  return s;
}

namespace {
constexpr char32_t null_symbol = 0x2400;  // ␀
}

std::optional<std::uint8_t> source_char_to_cp437(char32_t cp) {
  if (cp == null_symbol) return std::uint8_t{0};
  if (cp < 0x20 || cp == 0x7F) return std::nullopt;
  return pc::cp437::from_unicode(cp);
}

char32_t cp437_to_source_char(std::uint8_t code) {
  if (code == 0) return null_symbol;
  return pc::cp437::to_unicode(code);
}

std::string describe_char(char32_t cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
  std::string s = buf;
  if (cp >= 0x20 && cp != 0x7F) s += " '" + encode_utf8(cp) + "'";
  return s;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string_view strip_comment(std::string_view line) {
  // Starting at 1 keeps a '#' in the first column as content; the '#' in a#b stays too.
  for (std::size_t i = 1; i < line.size(); ++i) {
    if (line[i] == '#' && (line[i - 1] == ' ' || line[i - 1] == '\t')) {
      line = line.substr(0, i);
      break;
    }
  }
  return trim(line);
}

}  // namespace artfmt
