// CP437 <-> Unicode.  The upper half is IBM's code page 437; the control
// codes 0x01..0x1F and 0x7F map to the pictures that the VGA ROM font shows
// for them (a screen image writes them to video memory as characters).
// 0x00 maps to U+0000 (a blank cell), 0xFF to the no-break space.
#include "pc/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace pc::cp437 {

namespace {

// Both directions rest on these tables: to_unicode indexes them, and make_reverse inverts them by
// calling to_unicode, so a changed entry changes both mappings together.
constexpr std::array<char16_t, 32> low_table = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
};

constexpr char16_t delete_glyph = 0x2302;  // 0x7F, the house

// Indexed by code minus 0x80: byte 0x9B reads entry 0x1B, which is U+00A2.
constexpr std::array<char16_t, 128> high_table = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// (code point, byte) for every byte but the plain ASCII range, sorted by code point.
using ReverseTable = std::array<std::pair<char32_t, std::uint8_t>, 256 - 0x5F>;

ReverseTable make_reverse() {
  ReverseTable t{};
  std::size_t n = 0;
  for (int code = 0; code < 256; ++code) {
    // Skips the 0x5F codes 0x20..0x7E, which from_unicode answers without the table. This range
    // and the array size must change together, or n would overrun the array or leave zeroed
    // entries behind.
    if (code >= 0x20 && code < 0x7F) continue;
    t[n++] = {to_unicode(static_cast<std::uint8_t>(code)), static_cast<std::uint8_t>(code)};
  }
  // Pairs order by code point first, which the binary search in from_unicode depends on.
  std::sort(t.begin(), t.end());
  return t;
}

}  // namespace

char32_t to_unicode(std::uint8_t code) {
  if (code < 0x20) return low_table[code];
  if (code < 0x7F) return code;
  if (code == 0x7F) return delete_glyph;
  return high_table[code - 0x80];
}

std::optional<std::uint8_t> from_unicode(char32_t cp) {
  // Control code points come back as themselves, so U+000D gives 0x0D, and so does its picture
  // U+266A through the table below.
  if (cp < 0x20 || cp == 0x7F) return static_cast<std::uint8_t>(cp);
  if (cp < 0x7F) return static_cast<std::uint8_t>(cp);
  // Built once, by the first call that gets past the ASCII range.
  static const ReverseTable reverse = make_reverse();
  // Byte 0 is the lowest possible second member, so the search cannot land beyond an entry with
  // this code point.
  const auto it =
      std::lower_bound(reverse.begin(), reverse.end(), std::pair<char32_t, std::uint8_t>{cp, 0});
  if (it != reverse.end() && it->first == cp) return it->second;
  return std::nullopt;
}

std::string to_utf8(std::string_view cp437) {
  std::string out;
  // Only a starting size: codes outside ASCII grow to two or three bytes each.
  out.reserve(cp437.size());
  for (char c : cp437) append_utf8(out, to_unicode(static_cast<std::uint8_t>(c)));
  return out;
}

std::optional<std::string> from_utf8(std::string_view utf8, char fallback) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    // Moves i on by at least one byte per call, so the loop ends; a single malformed sequence
    // discards all the text converted so far.
    const auto cp = decode_utf8(utf8, i);
    if (!cp) return std::nullopt;
    const auto code = from_unicode(*cp);
    out += code ? static_cast<char>(*code) : fallback;
  }
  return out;
}

// The size of the code point picks the shortest form; U+2592 takes the three-byte branch and
// becomes E2 96 92.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | cp >> 18);
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

int utf8_length(std::uint8_t lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  // Continuation bytes 0x80..0xBF and 0xF8..0xFF. Leads such as 0xC0 or 0xF5 do get a length here,
  // and decode_utf8 rejects them by their value.
  return 0;
}

std::optional<char32_t> decode_utf8(std::string_view s, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(s[i++]);
  const int n = utf8_length(lead);
  if (n == 1) return lead;
  if (n == 0) return std::nullopt;
  static constexpr char32_t min_for[5] = {0, 0, 0x80, 0x800, 0x10000};
  // Keeps the payload bits of the lead: for n = 3 the mask is 0x0F, so 0xE2 leaves 2.
  char32_t cp = lead & (0x7F >> n);
  for (int k = 1; k < n; ++k) {
    if (i >= s.size()) return std::nullopt;
    const auto c = static_cast<unsigned char>(s[i]);
    if ((c & 0xC0) != 0x80) return std::nullopt;
    // Steps only over an accepted byte: in E2 41 the 0x41 stays unread and starts the next call.
    ++i;
    cp = cp << 6 | (c & 0x3F);
  }
  // C0 AF decodes to 0x2F, below the two-byte minimum of 0x80, so this overlong form is refused.
  if (cp < min_for[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  return cp;
}

}  // namespace pc::cp437
