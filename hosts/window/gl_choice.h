// Which of SDL's renderers draws the window.
//
// OpenGL on a graphics card is the cheapest way to scale and show each frame.
// OpenGL drawn by the CPU (no card, a virtual or remote display) costs
// several times what SDL's own software renderer does for these frames, and
// merely loading it takes longer than the whole start-up should.
#pragma once

#include <SDL2/SDL.h>

namespace hosts::window {

// Whether the window's display may offer OpenGL on a graphics card.  False
// only when it surely does not: an X display without any direct-rendering
// extension (Xvfb, VNC and similar servers).
bool display_may_accelerate_gl(SDL_Window* window);

// Whether the OpenGL context current on this thread is drawn by the CPU.
bool current_gl_is_software();

}  // namespace hosts::window
