/*
 * Chooses the reader or writer for an art file by its extension, and translates screen details
 * between the UTF-8 ScreenInfo and the CP437 SAUCE record. A path goes through format_of, and the
 * format it gives selects the branch in read_art or write_art. The format readers call back into
 * info_from, and the writers into sauce_for, then add the size, type and font fields themselves.
 * No state is kept between calls.
 */
#include <algorithm>
#include <cctype>

#include "art/formats.h"
#include "art/text_lines.h"

namespace artfmt {
namespace {

// Gives one byte per character, "?" where CP437 has none; text that does not decode gives an empty
// string.
std::string to_cp437(std::string_view utf8) {
  std::string out;
  if (auto cps = decode_utf8(utf8)) {
    for (char32_t cp : *cps) out += static_cast<char>(source_char_to_cp437(cp).value_or('?'));
  }
  return out;
}

std::string to_source(std::string_view cp437) {
  std::string out;
  // The cast keeps bytes from 0x80 up from turning negative where char is signed.
  for (char c : cp437) out += encode_utf8(cp437_to_source_char(static_cast<std::uint8_t>(c)));
  return out;
}

}  // namespace

// Only what follows the last dot counts, in any case: "a.b.XB" gives "xb".
std::optional<ArtFormat> format_of(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos) return std::nullopt;
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  if (ext == "bin") return ArtFormat::bin;
  if (ext == "ans") return ArtFormat::ans;
  if (ext == "xb") return ArtFormat::xbin;
  if (ext == "pcb") return ArtFormat::pcb;
  if (ext == "adf") return ArtFormat::adf;
  return std::nullopt;
}

ArtFile read_art(std::string_view bytes, ArtFormat format, const std::string& file, RowRange rows) {
  switch (format) {
    case ArtFormat::bin:
      return read_bin(bytes, file, rows);
    case ArtFormat::ans:
      return read_ans(bytes, file, rows);
    case ArtFormat::pcb:
      return read_pcb(bytes, file, rows);
    case ArtFormat::adf:
      return read_adf(bytes, file, rows);
    case ArtFormat::xbin:
      break;
  }
  return read_xbin(bytes, file, rows);
}

bool can_write(ArtFormat format) {
  return format == ArtFormat::bin || format == ArtFormat::ans || format == ArtFormat::xbin;
}

std::string write_art(const pc::TextScreen& cells, ArtFormat format, const ScreenInfo& info,
                      const std::string& date, const std::string& file, int chars_line) {
  switch (format) {
    case ArtFormat::bin:
      return write_bin(cells, info, date);
    case ArtFormat::ans:
      return write_ans(cells, info, date, file, chars_line);
    case ArtFormat::xbin:
    case ArtFormat::pcb:
    case ArtFormat::adf:
      break;
  }
  // Formats that can_write refuses also end here and yield XBin bytes without an error, so ask
  // can_write first.
  return write_xbin(cells, info, date);
}

Sauce sauce_for(const ScreenInfo& info, const std::string& date) {
  Sauce s;
  // Cut after conversion, when a byte is a character: 20 two-byte letters are 40 bytes in UTF-8
  // but 20 here, and all stay. Cutting first could split a letter and make the decoding fail.
  s.title = to_cp437(info.title).substr(0, 35);
  s.author = to_cp437(info.author).substr(0, 20);
  s.group = to_cp437(info.group).substr(0, 20);
  s.date = date;
  for (const std::string& line : info.comments)
    s.comments.push_back(to_cp437(line).substr(0, sauce::comment_width));
  s.flags = static_cast<std::uint8_t>(
      (info.letter_spacing == 8 ? sauce::flag_8_dot : 0) |
      (info.letter_spacing == 9 ? sauce::flag_9_dot : 0) |
      (info.aspect == ScreenInfo::Aspect::legacy ? sauce::flag_stretched : 0) |
      (info.aspect == ScreenInfo::Aspect::square ? sauce::flag_square : 0));
  return s;
}

ScreenInfo info_from(const Sauce& sauce) {
  ScreenInfo info;
  info.title = to_source(sauce.title);
  info.author = to_source(sauce.author);
  info.group = to_source(sauce.group);
  for (const std::string& line : sauce.comments) info.comments.push_back(to_source(line));
  const int spacing = sauce.flags & sauce::spacing_bits;
  // Any other bit pattern becomes 0, which sauce_for writes as no spacing flag.
  info.letter_spacing = spacing == sauce::flag_8_dot ? 8 : spacing == sauce::flag_9_dot ? 9 : 0;
  const int aspect = sauce.flags & sauce::aspect_bits;
  info.aspect = aspect == sauce::flag_stretched ? ScreenInfo::Aspect::legacy
                : aspect == sauce::flag_square  ? ScreenInfo::Aspect::square
                                                : ScreenInfo::Aspect::unset;
  return info;
}

}  // namespace artfmt
