// Reads a window's pixels back from the X server, for tests that compare
// what a window shows with the renderer's frame.  Xlib's header is left to
// the callers' sources: its macros (KeyPress, ...) clash with the PC's names.
#pragma once

#include "pc/renderer.h"

struct _XDisplay;

// The whole of X window `window` on `display` as the server has it
// (0xRRGGBB); an empty frame when it cannot be read.
pc::Frame x11_window_pixels(_XDisplay* display, unsigned long window);
