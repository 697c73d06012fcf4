/*
 * Finds the X window behind an SDL window and asks the server about it over a connection opened
 * for that one call, apart from SDL's own.
 */
#include "hosts/tests/xvfb/x11_shot.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "hosts/tests/xvfb/x11_pixels.h"

pc::Frame screenshot(SDL_Window* window) {
  SDL_SysWMinfo wm;
  // SDL refuses the query unless the caller's version is filled in first.
  SDL_VERSION(&wm.version);
  if (!SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return {};
  Display* display = XOpenDisplay(nullptr);
  if (!display) return {};
  pc::Frame shot = x11_window_pixels(display, wm.info.x11.window);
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
  // The window's own x and y are relative to its parent, so its corner is translated to the root
  // window instead.
  XTranslateCoordinates(display, wm.info.x11.window, attributes.root, 0, 0, &g.x, &g.y, &child);
  g.width = attributes.width;
  g.height = attributes.height;
  XCloseDisplay(display);
  return g;
}
