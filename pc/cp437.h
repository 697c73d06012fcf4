// CP437, the character set of the PC's ROM font, mapped to and from Unicode.
// Codes 0x01..0x1F and 0x7F map to the graphics that the font shows for them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pc::cp437 {

// The Unicode code point that the VGA font shows for a CP437 byte (0 -> U+0000... shown blank).
char32_t to_unicode(std::uint8_t code);

// The CP437 byte for a code point, if CP437 has one.  Both the graphic forms
// (U+263A for 0x01) and, for 0x00..0x1F and 0x7F, the control code points map back.
std::optional<std::uint8_t> from_unicode(char32_t cp);

// A CP437 string as UTF-8 (every byte through to_unicode).
std::string to_utf8(std::string_view cp437);

// UTF-8 text as CP437; characters that CP437 lacks become `fallback`.
// Returns nullopt on malformed UTF-8.
std::optional<std::string> from_utf8(std::string_view utf8, char fallback = '?');

// One code point as UTF-8, appended to `out`.
void append_utf8(std::string& out, char32_t cp);

// Decodes the code point at utf8[i] (i < size) and moves i past it; nullopt
// on malformed input (bad lead or continuation byte, truncation, overlong
// form, surrogate, beyond U+10FFFF), with i past the bytes read as the
// sequence: a byte that cannot continue it is left for the next call.
std::optional<char32_t> decode_utf8(std::string_view utf8, std::size_t& i);

// The length of the UTF-8 sequence that `lead` starts (1 for ASCII), or 0
// for a byte that starts none.
int utf8_length(std::uint8_t lead);

}  // namespace pc::cp437
