// The scroll text's readable form.  Plain ASCII characters are glyph bytes;
// a line break counts as one space (the file's last line break as none);
// commands are written in braces:
//   {faster} {slower} {restart} {restore} {drop}
//   {cycle FIRST END DELAY}   colours FIRST .. END-1, a step every DELAY+1 frames
//   {copy FIRST END TO}       picture colours FIRST .. END-1 to colours TO..
//   {char N}                  the byte N (0..255) as it stands
//   {{                        a literal "{"
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace introkit {

// Errors (unknown markup, a number out of range, a character outside ASCII)
// throw KitError naming `file`, line and column.
std::vector<std::uint8_t> parse_markup(std::string_view text, const std::string& file);

// The markup of scroll-text bytes (trailing zero bytes left out), with line
// breaks in place of spaces to keep lines short; parse_markup gives the
// bytes back.
std::string format_markup(const std::vector<std::uint8_t>& bytes);

}  // namespace introkit
