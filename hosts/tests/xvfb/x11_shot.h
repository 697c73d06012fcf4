// Reads a window's pixels back from the X server.
#pragma once

#include <SDL2/SDL.h>

#include "pc/renderer.h"

// The window's pixels as the X server has them (0xRRGGBB); an empty frame
// when the window is not an X window.
pc::Frame screenshot(SDL_Window* window);
