// The build settings: names, telephone numbers and passwords that the screens
// and programs show, kept in one file (content/settings.conf) instead of in
// the art or the code.
//
//   # comment
//   key = "value"        # UTF-8; \" and \\ inside the quotes
//
// Keys are identifiers (letters, digits, '_', not starting with a digit);
// values become CP437 bytes.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace artfmt {

struct Setting {
  std::string key;
  std::string value;  // CP437 bytes
  int line = 0;
};

class Settings {
 public:
  // Throws ArtError naming `file` and the line of a fault.
  static Settings parse(std::string_view text, const std::string& file);
  static Settings load(const std::string& path);

  const std::vector<Setting>& all() const { return settings_; }
  const Setting* find(std::string_view key) const;

 private:
  std::vector<Setting> settings_;
  std::map<std::string, std::size_t, std::less<>> index_;
};

bool is_identifier(std::string_view s);

// The most an art source, settings file or art file may hold.
inline constexpr std::size_t max_source_bytes = 1024 * 1024;
inline constexpr std::size_t max_art_file_bytes = 4 * 1024 * 1024;

// Reads a whole file of at most `max_bytes`; throws ArtError when it cannot
// be read, is a directory or is longer.
std::string read_file_bytes(const std::string& path, std::size_t max_bytes = max_source_bytes);

}  // namespace artfmt
