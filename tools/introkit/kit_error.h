// The one error of the content tools: a message that names the file and the
// place.  introkit prints it and ends with exit code 2.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

#include "pc/input_file.h"
#include "platform/utf8.h"

namespace introkit {

struct KitError : std::runtime_error {
  explicit KitError(const std::string& what) : std::runtime_error(what) {}
};

// An output that cannot be written ("cannot write FILE: reason"): exit code 70.
struct KitOutputError : KitError {
  using KitError::KitError;
};

// "FILE:LINE:COLUMN: what" (LINE and COLUMN left out when 0).
std::string place(const std::string& file, int line, int column = 0);

// The most a text input of the kit (a scroll text, glyph map, band, order,
// end screen) and its configuration file may hold.
inline constexpr std::size_t max_text_source_bytes = 1024 * 1024;
inline constexpr std::size_t max_config_bytes = 64 * 1024;

// Reads an input file whole; a KitError naming it when it cannot be read,
// is a directory or is longer than `max_bytes`.
inline std::string read_kit_input(const std::filesystem::path& path, std::size_t max_bytes) {
  std::string bytes, why;
  if (!pc::read_input_file(path, max_bytes, bytes, &why))
    throw KitError(platform::utf8_of(path) + ": cannot read: " + why);
  return bytes;
}

}  // namespace introkit
