// Reads a window's pixels back from the X server.
#pragma once

#include <SDL2/SDL.h>

#include "pc/renderer.h"

// The window's pixels as the X server has them (0xRRGGBB); an empty frame
// when the window is not an X window.
pc::Frame screenshot(SDL_Window* window);

// Where the X server has the window: its place on the screen and its size.
struct X11Geometry {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const X11Geometry&, const X11Geometry&) = default;
};
X11Geometry x11_geometry(SDL_Window* window);
