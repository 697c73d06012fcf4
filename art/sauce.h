// SAUCE, the record that ANSI editors append to an art file to describe it:
//
//   [data] 0x1A [ "COMNT" + 64-byte comment lines ] "SAUCE00" ... (128 bytes)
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
  std::string font;  // TInfoS
};

namespace sauce {
inline constexpr std::uint8_t character = 1, binary_text = 5, xbin = 6;
inline constexpr std::uint8_t ansi = 1;
inline constexpr std::uint8_t flag_ice_colours = 0x01;
inline constexpr std::uint8_t flag_9_dot = 0x04;
inline constexpr std::uint8_t flag_stretched = 0x08;
}  // namespace sauce

// The record of a file, if it ends in one, and the length of the data before
// it (without the 0x1A and the comment block).
struct SauceSplit {
  std::optional<Sauce> sauce;
  std::size_t data_size = 0;
};
SauceSplit split_sauce(std::string_view file);

// 0x1A and the 128-byte record (no comment block) for `data_size` bytes of data.
std::string sauce_trailer(const Sauce& sauce);

// Today as CCYYMMDD (UTC).
std::string sauce_today();

}  // namespace artfmt
