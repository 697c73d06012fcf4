/*
 * Passes on the pixel size the platform layer reports.
 */
#include "hosts/terminal/pixel_size.h"

#include "platform/terminal_device.h"

namespace hosts::terminal {

void window_pixels(int& width, int& height) {
  // Zeros stay when there is no size, and cell_pixels() then returns false.
  width = height = 0;
  const std::optional<platform::TerminalSize> size = platform::terminal_size();
  if (!size) return;
  width = size->width_px;
  height = size->height_px;
}

}  // namespace hosts::terminal
