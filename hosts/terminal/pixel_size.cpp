/*
 * Reads the window's pixel size through TIOCGWINSZ, leaving both results 0 when standard output is
 * no terminal.
 */
#include "hosts/terminal/pixel_size.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace hosts::terminal {

void window_pixels(int& width, int& height) {
  struct winsize ws {};
  width = height = 0;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0) return;
  width = ws.ws_xpixel;
  height = ws.ws_ypixel;
}

}  // namespace hosts::terminal
