// Whether a window manager looks after the window: only then does a request
// for the whole screen take effect.
#pragma once

#include <SDL2/SDL.h>

namespace hosts::window {

// False on an X display with no window manager running; true elsewhere
// (other window systems always have their compositor).
bool has_window_manager(SDL_Window* window);

}  // namespace hosts::window
