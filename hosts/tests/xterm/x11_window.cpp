/*
 * Each call opens its own connection to the X server, finds the window by title and closes the
 * connection again, so nothing is kept between calls.
 */
#include "hosts/tests/xterm/x11_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

#include "hosts/tests/xvfb/x11_pixels.h"

namespace {

// Looks only at the root's direct children, so a window reparented into a window manager's frame
// is missed; of equal titles the lowest in the stack wins, and 0 means none.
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
  Display* display = XOpenDisplay(nullptr);
  if (!display) return {};
  pc::Frame shot;
  XWindowAttributes a;
  const Window window = find_window(display, name);
  // A window not yet mapped has no pixels to read, so it gives the empty frame too.
  if (window && XGetWindowAttributes(display, window, &a) && a.map_state == IsViewable)
    shot = x11_window_pixels(display, window);
  XCloseDisplay(display);
  return shot;
}

bool send_key(const char* name, unsigned long keysym) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  const Window window = find_window(display, name);
  if (window) {
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XKeyEvent e{};
    e.display = display;
    e.window = window;
    e.root = DefaultRootWindow(display);
    e.time = CurrentTime;
    e.same_screen = True;
    // The modifier state stays zero, so a keysym that needs Shift arrives as its unshifted key.
    e.keycode = XKeysymToKeycode(display, static_cast<KeySym>(keysym));
    for (int type : {KeyPress, KeyRelease}) {
      e.type = type;
      XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask,
                 reinterpret_cast<XEvent*>(&e));
    }
    XFlush(display);
  }
  XCloseDisplay(display);
  // True tells that the window was found, not that it took the key.
  return window != 0;
}
