// C++ source text for the constant data the build makes of the art sources.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "art/screen_source.h"
#include "art/settings.h"
#include "art/text_art.h"

namespace artfmt {

// A C++ string literal holding `bytes` exactly (printable ASCII as is, the
// rest as three-digit octal escapes, which cannot run into what follows).
std::string cpp_string_literal(std::string_view bytes);

struct EmittedFiles {
  std::string header;
  std::string source;
};

struct NamedScreen {
  std::string name;
  std::string file;
  pc::TextScreen cells;
};

// `include_name` is how the source includes the header.
EmittedFiles emit_screens(const std::vector<NamedScreen>& screens, const std::string& ns,
                          const std::string& include_name);
EmittedFiles emit_text_art(const std::vector<TextArtPiece>& pieces, const std::string& ns,
                           const std::string& include_name);
std::string emit_settings_header(const Settings& settings);

}  // namespace artfmt
