/*
 * Compares two frames row by row, from the top down and then from the bottom up, and returns the
 * band between the outermost differences.
 */
#include "hosts/window/changed_rows.h"

#include <cstring>

namespace hosts::window {

std::optional<RowBand> changed_rows(const pc::Frame& before, const pc::Frame& now) {
  if (before.width != now.width || before.height != now.height ||
      before.pixels.size() != now.pixels.size())
    return RowBand{0, now.height};
  const std::size_t row_bytes = static_cast<std::size_t>(now.width) * sizeof(std::uint32_t);
  auto same = [&](int y) {
    const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(now.width);
    return std::memcmp(&before.pixels[at], &now.pixels[at], row_bytes) == 0;
  };
  int first = 0;
  while (first < now.height && same(first)) ++first;
  if (first == now.height) return std::nullopt;
  int last = now.height - 1;
  while (last > first && same(last)) --last;
  // Equal rows inside the band are included: changes in rows 3 and 7 give first 3, count 5.
  return RowBand{first, last - first + 1};
}

}  // namespace hosts::window
