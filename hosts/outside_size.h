// The largest text area a host draws for a size it is told from outside (a
// terminal's window, a BBS caller's window size or pty).  A larger size is
// taken as this one, the page drawn within it as ever, so that no size a
// terminal or a caller reports can make the host's grids large.
#pragma once

#include <algorithm>

namespace hosts {

inline constexpr int max_outside_columns = 255;
inline constexpr int max_outside_rows = 255;
// The widest or tallest picture drawn for a terminal's size in pixels (an
// 8K screen's width).
inline constexpr int max_outside_pixels = 7680;

// `columns` x `rows` within 1..255 each.
inline void clamp_outside_size(int& columns, int& rows) {
  columns = std::clamp(columns, 1, max_outside_columns);
  rows = std::clamp(rows, 1, max_outside_rows);
}

}  // namespace hosts
