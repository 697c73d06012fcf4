/*
 * Picks the reader or writer for an art file and converts the text of its SAUCE record. A caller
 * gets the format from the path and hands it to read_art or write_art, which pass the work to that
 * format's own functions. Text is CP437 in a Sauce and UTF-8 in a ScreenInfo; sauce_for and
 * info_from cross between the two.
 */
#include <algorithm>
#include <cctype>

#include "art/formats.h"
#include "art/text_lines.h"

namespace artfmt {
namespace {

// Text that is not valid UTF-8 gives an empty string; a character without a CP437 code becomes
// '?'.
std::string to_cp437(std::string_view utf8) {
  std::string out;
  if (auto cps = decode_utf8(utf8)) {
    for (char32_t cp : *cps) out += static_cast<char>(source_char_to_cp437(cp).value_or('?'));
  }
  return out;
}

std::string to_source(std::string_view cp437) {
  std::string out;
  for (char c : cp437) out += encode_utf8(cp437_to_source_char(static_cast<std::uint8_t>(c)));
  return out;
}

}  // namespace

std::optional<ArtFormat> format_of(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos) return std::nullopt;
  // For "a.bin/x" this leaves "bin/x", which matches no format.
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  if (ext == "bin") return ArtFormat::bin;
  if (ext == "ans") return ArtFormat::ans;
  if (ext == "xb") return ArtFormat::xbin;
  return std::nullopt;
}

ArtFile read_art(std::string_view bytes, ArtFormat format, const std::string& file) {
  switch (format) {
    case ArtFormat::bin:
      return read_bin(bytes, file);
    case ArtFormat::ans:
      return read_ans(bytes, file);
    case ArtFormat::xbin:
      // XBin is returned after the switch, so control cannot run off the end.
      break;
  }
  return read_xbin(bytes, file);
}

std::string write_art(const pc::TextScreen& cells, ArtFormat format, const ScreenInfo& info,
                      const std::string& date, const std::string& file, int chars_line) {
  switch (format) {
    case ArtFormat::bin:
      return write_bin(cells, info, date);
    case ArtFormat::ans:
      return write_ans(cells, info, date, file, chars_line);
    case ArtFormat::xbin:
      break;
  }
  return write_xbin(cells, info, date);
}

Sauce sauce_for(const ScreenInfo& info, const std::string& date) {
  Sauce s;
  // Conversion comes before the cut: a CP437 character is one byte, so 35 bytes are 35 characters
  // and none is split.
  s.title = to_cp437(info.title).substr(0, 35);
  s.author = to_cp437(info.author).substr(0, 20);
  s.group = to_cp437(info.group).substr(0, 20);
  s.date = date;
  return s;
}

ScreenInfo info_from(const Sauce& sauce) {
  return {to_source(sauce.title), to_source(sauce.author), to_source(sauce.group)};
}

}  // namespace artfmt
