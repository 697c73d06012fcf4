// Reads a top-level window's pixels back from the X server, found by name.
#pragma once

#include "pc/renderer.h"

// The pixels (0xRRGGBB) of the top-level window called `name` on $DISPLAY;
// an empty frame while there is none.
pc::Frame window_shot(const char* name);
