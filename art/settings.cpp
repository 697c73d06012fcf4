/*
 * Reads `key = "value"` lines into a list in file order, with an index from key to list position
 * for lookups. Each line is checked in full before it is stored, and the first fault throws, so a
 * caller never gets a partly read set. Values are decoded from UTF-8 and kept as one CP437 byte
 * per character, which lets other code compare them with screen cells directly.
 */
#include "art/settings.h"

#include "art/error.h"
#include "art/text_lines.h"
#include "pc/input_file.h"
#include "pc/quoted.h"
#include "platform/utf8.h"

namespace artfmt {

bool is_identifier(std::string_view s) {
  if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
  for (char c : s) {
    const bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

std::string read_file_bytes(const std::string& path, std::size_t max_bytes) {
  std::string bytes, why;
  bool not_opened = false;
  if (!pc::read_input_file(platform::path_of(path), max_bytes, bytes, &why, &not_opened))
    throw ArtError(path, not_opened ? "cannot open the file" : "cannot read the file: " + why);
  return bytes;
}

Settings Settings::load(const std::string& path) {
  return parse(read_file_bytes(path), path);
}

// The pointer leads into the list, so it is good only as long as this Settings object lives
// unchanged. An unknown key gives null.
const Setting* Settings::find(std::string_view key) const {
  auto it = index_.find(key);
  return it == index_.end() ? nullptr : &settings_[it->second];
}

Settings Settings::parse(std::string_view text, const std::string& file) {
  Settings out;
  int line_no = 0;
  for (std::string_view raw : split_lines(text)) {
    ++line_no;
    std::string_view line = trim(raw);
    if (line.empty() || line[0] == '#') continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) throw ArtError(file, line_no, 1, "expected key = \"value\"");
    const std::string key(trim(line.substr(0, eq)));
    if (!is_identifier(key))
      throw ArtError(file, line_no, 1, pc::quoted(key) + " is not a setting name");
    if (out.index_.count(key))
      throw ArtError(file, line_no, 1, "setting " + pc::quoted(key) + " defined twice");

    // The quoted value, with its column in the raw line for messages.
    const std::size_t open = raw.find('"', raw.find('='));
    if (open == std::string_view::npos)
      throw ArtError(file, line_no, 1, "the value must be in double quotes");
    int bad = 0;
    auto cps = decode_utf8(raw, &bad);
    if (!cps) throw ArtError(file, line_no, bad, "not valid UTF-8");
    // Turns the byte offset of the quote into a character index, so that columns count characters.
    // In `k = "é"` the quote is character 4, é is character 5 and is reported as column 6.
    const std::size_t open_cp = decode_utf8(raw.substr(0, open))->size();
    std::string value;
    std::size_t i = open_cp + 1;
    bool closed = false;
    for (; i < cps->size(); ++i) {
      char32_t cp = (*cps)[i];
      const int column = static_cast<int>(i) + 1;
      if (cp == '"') {
        closed = true;
        break;
      }
      if (cp == '\\') {
        // The first half catches a backslash that ends the line, before the next character is
        // looked at.
        if (i + 1 >= cps->size() || ((*cps)[i + 1] != '"' && (*cps)[i + 1] != '\\'))
          throw ArtError(file, line_no, column, "only \\\" and \\\\ are escapes");
        // Stepping over the escaped character here keeps \" from being taken as the closing quote.
        cp = (*cps)[++i];
      }
      auto code = source_char_to_cp437(cp);
      if (!code) throw ArtError(file, line_no, column, describe_char(cp) + " is not in CP437");
      value += static_cast<char>(*code);
    }
    if (!closed)
      throw ArtError(file, line_no, static_cast<int>(cps->size()), "missing closing quote");
    const std::string after = encode_utf8(std::u32string_view(*cps).substr(i + 1));
    const std::string_view rest = strip_comment(after);
    // strip_comment keeps a leading '#' (no blank before it); accept it as a comment too.
    if (!rest.empty() && rest[0] != '#')
      throw ArtError(file, line_no, static_cast<int>(i) + 2, "unexpected text after the value");
    // The size before the push is the position the new setting will get, so this must come first.
    out.index_[key] = out.settings_.size();
    out.settings_.push_back({key, std::move(value), line_no});
  }
  return out;
}

}  // namespace artfmt
