/*
 * Reads and writes the SAUCE trailer at the end of an art file. split_sauce works backwards from
 * the end: the record, then the comment block it announces, then the 0x1A, and what lies before is
 * the data. sauce_trailer lays the fields out at the same offsets, so the two must be changed
 * together.
 */
#include "art/sauce.h"

#include <cstring>
#include <ctime>

namespace artfmt {
namespace {

constexpr std::size_t record_size = 128;

// Trailing NULs go in either mode; trailing spaces go only when the field is not zero padded.
std::string field(std::string_view rec, std::size_t at, std::size_t n, bool zero_padded) {
  std::string s(rec.substr(at, n));
  while (!s.empty() && (s.back() == (zero_padded ? '\0' : ' ') || s.back() == '\0')) s.pop_back();
  return s;
}

// The bytes are made unsigned first, as a negative char would set the high bits: 0xA0 0x0F gives
// 0x0FA0, which is 4000.
std::uint16_t u16(std::string_view rec, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(rec[at]) |
                                    static_cast<std::uint8_t>(rec[at + 1]) << 8);
}

// Text longer than n is cut and shorter text is padded; rec must already reach at + n.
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
  // Without a record the whole file counts as data.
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
  const std::size_t comments = 5 + 64 * static_cast<std::size_t>(s.comment_lines);
  // The block is dropped only if its mark stands where the line count puts it: for 3 lines, 5 +
  // 192 = 197 bytes before the record.
  if (s.comment_lines > 0 && end >= comments && file.substr(end - comments, 5) == "COMNT")
    end -= comments;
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
  rec[104] = 0;  // no comment block
  rec[105] = static_cast<char>(s.flags);
  put(rec, 106, s.font, 22, '\0');
  return "\x1A" + rec;
}

std::string sauce_today() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y%m%d", &tm);
  return buf;
}

}  // namespace artfmt
