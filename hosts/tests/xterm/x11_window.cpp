#include "hosts/tests/xterm/x11_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

namespace {

Window find_window(Display* display, const char* name) {
  Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
  unsigned int n = 0;
  Window found = 0;
  if (!XQueryTree(display, root, &root, &parent, &children, &n)) return 0;
  for (unsigned int i = 0; i < n && !found; ++i) {
    char* window_name = nullptr;
    if (XFetchName(display, children[i], &window_name) && window_name) {
      if (std::string(window_name) == name) found = children[i];
      XFree(window_name);
    }
  }
  if (children) XFree(children);
  return found;
}

}  // namespace

pc::Frame window_shot(const char* name) {
  pc::Frame shot;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return shot;
  XWindowAttributes a;
  const Window window = find_window(display, name);
  XImage* image = nullptr;
  if (window && XGetWindowAttributes(display, window, &a) && a.map_state == IsViewable)
    image = XGetImage(display, window, 0, 0, static_cast<unsigned>(a.width),
                      static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
  if (image) {
    shot.width = a.width;
    shot.height = a.height;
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
