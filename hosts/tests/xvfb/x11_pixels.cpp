/*
 * Copies a window's contents out of the X server into a frame with its top row first.
 */
#include "hosts/tests/xvfb/x11_pixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

pc::Frame x11_window_pixels(Display* display, Window window) {
  pc::Frame shot;
  XWindowAttributes attributes;
  if (!window || !XGetWindowAttributes(display, window, &attributes)) return shot;
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (!image) return shot;
  shot.width = attributes.width;
  shot.height = attributes.height;
  shot.pixels.resize(static_cast<std::size_t>(shot.width) * shot.height);
  // XGetPixel copes with the image's byte order and row padding; the mask keeps the low 24 bits,
  // so 0xFF102030 would be stored as 0x102030.
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x)
      shot.pixels[static_cast<std::size_t>(y) * shot.width + x] =
          static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
  XDestroyImage(image);
  return shot;
}
