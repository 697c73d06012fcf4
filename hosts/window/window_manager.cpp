/*
 * Asks the X server whether a window manager has announced itself, and answers true wherever that
 * question cannot be put.
 */
#include "hosts/window/window_manager.h"

#ifdef BBS_HAVE_X11
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace hosts::window {

bool has_window_manager(SDL_Window* window) {
#ifdef BBS_HAVE_X11
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (!SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return true;
  // A running window manager names its check window on the root window.
  Display* display = wm.info.x11.display;
  // With True the atom is looked up and not created; None means no client has ever used the name.
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long items = 0, left = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                        XA_WINDOW, &type, &format, &items, &left, &data);
  // An absent property also returns Success, so type and count must be checked too.
  const bool found = status == Success && type == XA_WINDOW && items == 1;
  if (data) XFree(data);
  return found;
#else
  (void)window;
  return true;
#endif
}

}  // namespace hosts::window
