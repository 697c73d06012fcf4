// End screens: 80 x 25 text screens from .BIN (raw character and attribute
// bytes) or .ANS (ANSI art; a SAUCE record after the end-of-file mark is
// ignored) files, or from a `.screen` source (content/screens/FORMAT.md).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

namespace introkit {

struct EndScreen {
  std::array<std::uint8_t, 4000> cells{};
  int size = 4000;  // bytes the file gave (a .BIN may be shorter)
};

// Throws KitError naming the file (and for a source the line and column).
// A source's `place` lines take their texts from `settings`, read only when
// the source has any.
EndScreen read_end_screen(const std::filesystem::path& path,
                          const std::filesystem::path& settings = {});
EndScreen parse_ansi(const std::string& bytes, const std::string& file);

}  // namespace introkit
