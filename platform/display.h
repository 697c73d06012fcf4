// Whether a window can be shown where the program runs.
#pragma once

namespace platform {

// A display to open windows on: on X or Wayland, one named in the
// environment; on Windows, the desktop, always.
bool has_display();

}  // namespace platform
