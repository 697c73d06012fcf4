// End screens: 80 x 25 text screens from .BIN (raw character and attribute
// bytes) or .ANS (ANSI art; a SAUCE record after the end-of-file mark is
// ignored) files, or from a `.screen` source (content/screens/FORMAT.md).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "pc/types.h"

namespace introkit {

struct EndScreen {
  pc::TextScreen cells{};
  int size = pc::text_page_bytes;  // bytes the file gave (a .BIN may be shorter)
  // How an .ANS file was read and what the screen cannot keep, each
  // "FILE: message" as the art readers give them.
  std::vector<std::string> notes, warnings;
};

// Throws KitError naming the file (and for a source the line and column).
// A source's `place` lines take their texts from `settings`, read only when
// the source has any.
EndScreen read_end_screen(const std::filesystem::path& path,
                          const std::filesystem::path& settings = {});
// .ANS art as the art tools read it (art/formats.h).
EndScreen parse_ansi(std::string_view bytes, const std::string& file);

}  // namespace introkit
