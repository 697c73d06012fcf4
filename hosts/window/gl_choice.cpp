/*
 * Answers two questions about OpenGL: whether an X display has a direct-rendering extension, and
 * whether the current context's renderer name is that of a known CPU renderer. Where the facts
 * cannot be had, the first answers that acceleration is possible and the second that the context
 * is not software.
 */
#include "hosts/window/gl_choice.h"

#include <SDL2/SDL_syswm.h>

#include <cstring>
#include <initializer_list>

namespace hosts::window {

bool display_may_accelerate_gl(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  // SDL reads this version to learn the struct's layout, so it must be filled in before the query.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  // SDL loads Xlib itself; its XQueryExtension is taken from there so that
  // this host needs no link to it.
  using QueryExtension = int (*)(Display*, const char*, int*, int*, int*);
  void* xlib = SDL_LoadObject("libX11.so.6");
  if (!xlib) return true;
  auto query = reinterpret_cast<QueryExtension>(SDL_LoadFunction(xlib, "XQueryExtension"));
  // This stays true when the function cannot be found; false needs a working query that finds none
  // of the four names.
  bool direct = true;
  if (query) {
    direct = false;
    for (const char* name : {"DRI3", "DRI2", "NV-GLX", "XFree86-DRI"}) {
      int opcode = 0, event = 0, error = 0;
      if (query(info.info.x11.display, name, &opcode, &event, &error)) direct = true;
    }
  }
  SDL_UnloadObject(xlib);
  return direct;
#else
  (void)window;
  return true;
#endif
}

bool current_gl_is_software() {
  if (!SDL_GL_GetCurrentContext()) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!get_string) return false;
  constexpr unsigned int gl_renderer = 0x1F01;
  const auto* name = reinterpret_cast<const char*>(get_string(gl_renderer));
  if (!name) return false;
  for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
    if (std::strstr(name, soft)) return true;
  return false;
}

}  // namespace hosts::window
