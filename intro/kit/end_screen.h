// End screens: 80 x 25 text screens from .BIN (raw character and attribute
// bytes) or .ANS (ANSI art; a SAUCE record after the end-of-file mark is
// ignored) files.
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

// Throws KitError naming the file.
EndScreen read_end_screen(const std::filesystem::path& path);
EndScreen parse_ansi(const std::string& bytes, const std::string& file);

}  // namespace introkit
