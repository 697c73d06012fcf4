#include "hosts/tests/xvfb/x11_shot.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

pc::Frame screenshot(SDL_Window* window) {
  pc::Frame shot;
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (!SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return shot;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return shot;
  XWindowAttributes attributes;
  XGetWindowAttributes(display, wm.info.x11.window, &attributes);
  XImage* image = XGetImage(display, wm.info.x11.window, 0, 0, attributes.width, attributes.height,
                            AllPlanes, ZPixmap);
  if (image) {
    shot.width = attributes.width;
    shot.height = attributes.height;
    shot.pixels.resize(static_cast<std::size_t>(shot.width) * shot.height);
    for (int y = 0; y < shot.height; ++y)
      for (int x = 0; x < shot.width; ++x)
        shot.pixels[static_cast<std::size_t>(y) * shot.width + x] =
            static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return shot;
}

X11Geometry x11_geometry(SDL_Window* window) {
  X11Geometry g;
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (!SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return g;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return g;
  XWindowAttributes attributes;
  XGetWindowAttributes(display, wm.info.x11.window, &attributes);
  Window child;
  XTranslateCoordinates(display, wm.info.x11.window, attributes.root, 0, 0, &g.x, &g.y, &child);
  g.width = attributes.width;
  g.height = attributes.height;
  XCloseDisplay(display);
  return g;
}
