/*
 * Provides the steps by which source text becomes CP437: cutting it into lines, decoding a line
 * into code points and mapping each to a byte, with the reverse direction for output and messages.
 * Failures come back as nullopt rather than exceptions, which leaves the caller to add file and
 * line. The line and trimming functions return views into their argument, so the underlying text
 * must outlive the results.
 */
#include "art/text_lines.h"

#include <cstdio>

#include "pc/cp437.h"

namespace artfmt {

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  // Text that ends in a line feed gives no extra empty line: "a\n" yields one line, "a\n\n" two.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    // Without a final line feed this goes one past the size, which also ends the loop.
    start = end + 1;
  }
  return lines;
}

// The lead byte gives the number of continuation bytes and the top bits, then each continuation
// adds six bits. E2 96 93 starts as 2, becomes 0x96 and ends as 0x2593.
std::optional<std::u32string> decode_utf8(std::string_view line, int* bad_column) {
  std::u32string out;
  std::size_t i = 0;
  while (i < line.size()) {
    const auto b = static_cast<unsigned char>(line[i]);
    int extra = 0;
    char32_t cp = 0;
    if (b < 0x80) {
      cp = b;
    } else if ((b & 0xE0) == 0xC0) {
      extra = 1, cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2, cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3, cp = b & 0x07;
    } else {
      extra = -1;
    }
    // Checks that the whole sequence lies within the line before the loop reads ahead.
    bool ok = extra >= 0 && i + extra < line.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(line[i + k]);
      if ((c & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (c & 0x3F);
    }
    static constexpr char32_t min_for[] = {0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms, surrogates and values past 0x10FFFF. C0 80 decodes to 0, below the
    // two-byte minimum 0x80. Testing ok first keeps an extra of -1 from indexing the table.
    if (ok && (cp < min_for[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (!ok) {
      // Counts decoded characters, not bytes, so the column matches what an editor shows for
      // simple text.
      if (bad_column) *bad_column = static_cast<int>(out.size()) + 1;
      return std::nullopt;
    }
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

std::string encode_utf8(char32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (cp >> 18));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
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
  // Must come before the table lookup, since this symbol is the source spelling of byte 0.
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
  // Control characters are given by number only, so they do not end up raw in a message.
  if (cp >= 0x20 && cp != 0x7F) s += " '" + encode_utf8(cp) + "'";
  return s;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string_view strip_comment(std::string_view line) {
  // Starts at 1 because a '#' counts only after a blank; "a#b" stays whole, "a #b" becomes "a".
  for (std::size_t i = 1; i < line.size(); ++i) {
    if (line[i] == '#' && (line[i - 1] == ' ' || line[i - 1] == '\t')) {
      line = line.substr(0, i);
      break;
    }
  }
  return trim(line);
}

}  // namespace artfmt
