// SAUCE, the record that ANSI editors append to an art file to describe it:
//
//   [data] 0x1A [ "COMNT" + 64-byte comment lines ] "SAUCE00" ... (128 bytes)
//
// The comment lines are CP437, padded with spaces; the record counts them.
//
// The 128-byte record, little-endian:  ID "SAUCE" (5), version "00" (2),
// title (35), author (20), group (20), date CCYYMMDD (8), file size (4),
// data type (1), file type (1), TInfo1..4 (2 each), comment lines (1),
// flags (1), TInfoS font name (22, zero padded).  Text fields are CP437,
// padded with spaces.
//   Character / ANSi  (1, 1): TInfo1 = width in columns, TInfo2 = lines.
//   BinaryText        (5, width / 2).
//   XBin              (6, 0).
// Flags: bit 0 iCE colours (bit 7 of an attribute is a bright background,
// not blink), bits 1-2 letter spacing (01 8-dot, 10 9-dot), bits 3-4 aspect
// ratio (01 legacy stretched).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace artfmt {

struct Sauce {
  std::string title, author, group;  // CP437, without the padding
  std::string date;                  // CCYYMMDD
  std::uint32_t file_size = 0;
  std::uint8_t data_type = 0;
  std::uint8_t file_type = 0;
  std::uint16_t tinfo[4] = {0, 0, 0, 0};
  std::uint8_t comment_lines = 0;
  std::uint8_t flags = 0;
  std::string font;                   // TInfoS
  std::vector<std::string> comments;  // CP437, without the padding
};

namespace sauce {
inline constexpr std::uint8_t character = 1, binary_text = 5, xbin = 6;
inline constexpr std::uint8_t ansi = 1;
inline constexpr std::uint8_t flag_ice_colours = 0x01;
inline constexpr std::uint8_t flag_9_dot = 0x04;
inline constexpr std::uint8_t flag_8_dot = 0x02;
inline constexpr std::uint8_t flag_stretched = 0x08;
inline constexpr std::uint8_t flag_square = 0x10;
inline constexpr std::uint8_t spacing_bits = 0x06, aspect_bits = 0x18;
inline constexpr std::size_t comment_width = 64, max_comments = 255;
}  // namespace sauce

// The record of a file, if it ends in one, and the length of the data before
// it (without the 0x1A and the comment block).
struct SauceSplit {
  std::optional<Sauce> sauce;
  std::size_t data_size = 0;
};
SauceSplit split_sauce(std::string_view file);

// 0x1A, the comment block if there are comments, and the 128-byte record.
std::string sauce_trailer(const Sauce& sauce);

// Today as CCYYMMDD (UTC); the day of SOURCE_DATE_EPOCH where that is set
// (seconds since 1970), so that a build's files do not depend on its date.
std::string sauce_today();

// A warning for a font the record names that the programs cannot show (they
// show the VGA's 8 x 16 CP437 font).
void warn_sauce_font(const Sauce& sauce, const std::string& file,
                     std::vector<std::string>& warnings);

}  // namespace artfmt
