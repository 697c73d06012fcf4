// Reading the UTF-8 text sources: lines (LF or CR LF ends), code points, and
// the mapping of a source character to its CP437 byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace artfmt {

// Splits text into lines without their ends; a last line without an end counts.
std::vector<std::string_view> split_lines(std::string_view text);

// The code points of a UTF-8 line; nullopt with the 1-based column of the bad
// byte in `bad_column` when the line is not valid UTF-8.
std::optional<std::u32string> decode_utf8(std::string_view line, int* bad_column = nullptr);
std::string encode_utf8(char32_t cp);
std::string encode_utf8(std::u32string_view text);

// The CP437 byte that a character in a source stands for.  Control code points
// are refused (a tab or a stray CR is never meant as a glyph); the glyphs for
// 0x01..0x1F and 0x7F are used instead, and U+2400 (␀) stands for byte 0.
std::optional<std::uint8_t> source_char_to_cp437(char32_t cp);
// The character a source uses for a CP437 byte (inverse of the above).
char32_t cp437_to_source_char(std::uint8_t code);

// "U+2603 '☃'" for messages.
std::string describe_char(char32_t cp);

// Strips the comment of a directive line: from the first '#' that follows a
// blank, and the blanks before it.
std::string_view strip_comment(std::string_view line);
std::string_view trim(std::string_view s);

}  // namespace artfmt
