// The terminal window's size in pixels, as the kernel holds it for the
// terminal on standard output (0 where the terminal does not say).
#pragma once

namespace hosts::terminal {

void window_pixels(int& width, int& height);

}  // namespace hosts::terminal
