// A frame drawn to fill a picture of another size, nearest neighbour: each
// dot of the picture shows the frame's dot under it, so a frame scaled by a
// whole number stays sharp, and every dot of a smaller frame shows at least
// once.  A 640-dot mode 13h frame fills a 720-dot picture as the monitor
// fills its screen with either mode.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/renderer.h"

namespace hosts::record {

// Writes `width` x `height` pixels (0x00RRGGBB) at `out`, rows `stride_px`
// pixels apart.
void fill_picture(const pc::Frame& frame, int width, int height, std::uint32_t* out,
                  std::size_t stride_px);

}  // namespace hosts::record
