// Reads a top-level window's pixels back from the X server, found by name,
// and sends it keys.
#pragma once

#include "pc/renderer.h"

// The pixels (0xRRGGBB) of the top-level window called `name` on $DISPLAY;
// an empty frame while there is none.
pc::Frame window_shot(const char* name);

// Sends the window called `name` a press and release of the key of
// `keysym` (an X keysym), with the input focus on it; false when there is
// no such window.
bool send_key(const char* name, unsigned long keysym);
