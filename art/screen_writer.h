// Writing a text screen as a `.screen` source, for screens brought back from
// an ANSI editor.  The output parses back to the same cells.
#pragma once

#include <string>
#include <vector>

#include "art/screen_source.h"
#include "art/settings.h"
#include "pc/types.h"

namespace artfmt {

struct ScreenWriteOptions {
  std::string name = "imported_screen";
  ScreenInfo info;
  std::string comment;  // a first comment line, e.g. where the screen came from
  // The source the screen was exported from: its name, keys, fill and `place`
  // lines are kept, and where the imported cells show a placed setting, the
  // cells under it come back from the old grid (see restore_placements).
  const ScreenSource* base = nullptr;
};

std::string write_screen(const pc::TextScreen& cells, const ScreenWriteOptions& options);

// The cells with every `place` of `base` taken out again: where the cells show
// the setting's text in its attribute, the old grid's cells come back.  A place
// whose text is not found (the artist drew over it or moved it) is named in
// `warnings`; the build will still write the setting there.
pc::TextScreen restore_placements(const pc::TextScreen& cells, const ScreenSource& base,
                                  const Settings& settings, std::vector<std::string>* warnings);

}  // namespace artfmt
