/*
 * Reads and writes the SAUCE record at the end of an art file. split_sauce looks for the record
 * from the end of the file backwards, then for the comment block and the 0x1A before it, and
 * reports where the art data stops. sauce_trailer builds the same three parts in file order, to be
 * appended to the data. Both use fixed offsets in the 128-byte record, which must agree.
 */
#include "art/sauce.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace artfmt {
namespace {

constexpr std::size_t record_size = 128;

// Strips trailing NULs from a space-padded field too, but keeps trailing spaces in a zero-padded
// one.
std::string field(std::string_view rec, std::size_t at, std::size_t n, bool zero_padded) {
  std::string s(rec.substr(at, n));
  while (!s.empty() && (s.back() == (zero_padded ? '\0' : ' ') || s.back() == '\0')) s.pop_back();
  return s;
}

// The bytes go through uint8_t first: a plain char may be signed, and 0x80 or more would then set
// the high bits of the result.
std::uint16_t u16(std::string_view rec, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(rec[at]) |
                                    static_cast<std::uint8_t>(rec[at + 1]) << 8);
}

// Writes exactly n bytes: longer text is cut and shorter text padded, so a field cannot run into
// the next.
void put(std::string& rec, std::size_t at, std::string_view text, std::size_t n, char pad) {
  for (std::size_t i = 0; i < n; ++i) rec[at + i] = i < text.size() ? text[i] : pad;
}

void put_u16(std::string& rec, std::size_t at, std::uint16_t v) {
  rec[at] = static_cast<char>(v & 0xFF);
  rec[at + 1] = static_cast<char>(v >> 8);
}

}  // namespace

SauceSplit split_sauce(std::string_view file) {
  SauceSplit out;
  out.data_size = file.size();
  // A file without a record is not an error: `sauce` stays empty and the data is the whole file.
  if (file.size() < record_size) return out;
  const std::string_view rec = file.substr(file.size() - record_size);
  if (rec.substr(0, 5) != "SAUCE") return out;
  Sauce s;
  s.title = field(rec, 7, 35, false);
  s.author = field(rec, 42, 20, false);
  s.group = field(rec, 62, 20, false);
  s.date = field(rec, 82, 8, false);
  s.file_size = u16(rec, 90) | static_cast<std::uint32_t>(u16(rec, 92)) << 16;
  s.data_type = static_cast<std::uint8_t>(rec[94]);
  s.file_type = static_cast<std::uint8_t>(rec[95]);
  for (int i = 0; i < 4; ++i) s.tinfo[i] = u16(rec, 96 + 2 * i);
  s.comment_lines = static_cast<std::uint8_t>(rec[104]);
  s.flags = static_cast<std::uint8_t>(rec[105]);
  s.font = field(rec, 106, 22, true);

  std::size_t end = file.size() - record_size;
  // Two comment lines take 5 + 2 * 64 = 133 bytes. If the file is too short for the count, or
  // "COMNT" is not at that place, the block is ignored and its bytes stay part of the data.
  const std::size_t comments = 5 + 64 * static_cast<std::size_t>(s.comment_lines);
  if (s.comment_lines > 0 && end >= comments && file.substr(end - comments, 5) == "COMNT") {
    end -= comments;
    for (std::size_t i = 0; i < s.comment_lines; ++i)
      s.comments.push_back(
          field(file, end + 5 + i * sauce::comment_width, sauce::comment_width, false));
  }
  // Removes one 0x1A at most; an earlier one belongs to the data.
  if (end > 0 && file[end - 1] == '\x1A') --end;
  out.data_size = end;
  out.sauce = std::move(s);
  return out;
}

std::string sauce_trailer(const Sauce& s) {
  std::string rec(record_size, '\0');
  put(rec, 0, "SAUCE00", 7, ' ');
  put(rec, 7, s.title, 35, ' ');
  put(rec, 42, s.author, 20, ' ');
  put(rec, 62, s.group, 20, ' ');
  put(rec, 82, s.date, 8, ' ');
  put_u16(rec, 90, static_cast<std::uint16_t>(s.file_size & 0xFFFF));
  put_u16(rec, 92, static_cast<std::uint16_t>(s.file_size >> 16));
  rec[94] = static_cast<char>(s.data_type);
  rec[95] = static_cast<char>(s.file_type);
  for (int i = 0; i < 4; ++i) put_u16(rec, 96 + 2 * i, s.tinfo[i]);
  // The count written comes from the comments themselves, not from s.comment_lines, and is capped
  // at 255 because it has one byte. Comments beyond that are dropped.
  const std::size_t comments = std::min(s.comments.size(), sauce::max_comments);
  rec[104] = static_cast<char>(comments);
  rec[105] = static_cast<char>(s.flags);
  put(rec, 106, s.font, 22, '\0');
  std::string block;
  if (comments > 0) {
    block = "COMNT";
    for (std::size_t i = 0; i < comments; ++i) {
      std::string line(sauce::comment_width, ' ');
      put(line, 0, s.comments[i], sauce::comment_width, ' ');
      block += line;
    }
  }
  return "\x1A" + block + rec;
}

std::string sauce_today() {
  std::time_t now = std::time(nullptr);
  // A value that is not entirely a number, or is out of range, is ignored and the clock's time
  // stands.
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch && *epoch) {
    long long seconds = 0;
    const char* end = epoch + std::strlen(epoch);
    const auto r = std::from_chars(epoch, end, seconds);
    // Years 1970 to 9999, which CCYYMMDD holds.
    if (r.ec == std::errc() && r.ptr == end && seconds >= 0 && seconds < 253402300800LL)
      now = static_cast<std::time_t>(seconds);
  }
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y%m%d", &tm);
  return buf;
}

void warn_sauce_font(const Sauce& sauce, const std::string& file,
                     std::vector<std::string>& warnings) {
  std::string font;
  // Lower-cased for the comparison only; the warning shows the name as the record spells it.
  for (char ch : sauce.font)
    font += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  // UTF-8 says how the text is stored, which the readers follow.
  if (font.empty() || font == "ibm vga" || font == "ibm vga 437" ||
      font.find("utf-8") != std::string::npos || font.find("utf8") != std::string::npos)
    return;
  // Control and non-ASCII bytes become "?", so that the message stays printable.
  std::string shown;
  for (char ch : sauce.font)
    shown += (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) >= 0x7F) ? '?'
                                                                                               : ch;
  warnings.push_back(file + ": the SAUCE record names the font \"" + shown +
                     "\"; the programs show the VGA's 8 x 16 font (code page 437)");
}

}  // namespace artfmt
