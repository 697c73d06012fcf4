// The band of pixel rows in which two frames differ, so that a window
// uploads only those rows to its texture: a blinking cursor changes two
// scan lines of 400, not the whole picture.
#pragma once

#include <optional>

#include "pc/renderer.h"

namespace hosts::window {

struct RowBand {
  int first = 0;  // the first row that differs
  int count = 0;  // rows from there to the last one that differs
};

// Where `now` differs from `before`: every row when their sizes differ,
// nothing when they are the same.
std::optional<RowBand> changed_rows(const pc::Frame& before, const pc::Frame& now);

}  // namespace hosts::window
