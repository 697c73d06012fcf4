/*
 * Scales a frame to the picture's size in integer arithmetic, working out the source columns once
 * and using them for each row when the widths differ.
 */
#include "hosts/record/picture_fill.h"

#include <algorithm>
#include <vector>

namespace hosts::record {

void fill_picture(const pc::Frame& frame, int width, int height, std::uint32_t* out,
                  std::size_t stride_px) {
  std::vector<int> column(static_cast<std::size_t>(width));
  // The division rounds down, so the index stays inside the frame: from 640 to 720 dots, x = 719
  // reads column 639.
  for (int x = 0; x < width; ++x)
    column[static_cast<std::size_t>(x)] =
        static_cast<int>(static_cast<std::int64_t>(x) * frame.width / width);
  for (int y = 0; y < height; ++y) {
    const int sy = static_cast<int>(static_cast<std::int64_t>(y) * frame.height / height);
    const std::uint32_t* src = frame.pixels.data() + static_cast<std::size_t>(sy) * frame.width;
    std::uint32_t* dst = out + static_cast<std::size_t>(y) * stride_px;
    if (width == frame.width) {
      std::copy(src, src + width, dst);
      continue;
    }
    for (int x = 0; x < width; ++x) dst[x] = src[column[static_cast<std::size_t>(x)]];
  }
}

}  // namespace hosts::record
