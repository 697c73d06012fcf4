/*
 * True when DISPLAY or WAYLAND_DISPLAY is set and not empty.
 */
#include "platform/display.h"

#include <cstdlib>

namespace platform {

bool has_display() {
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

}  // namespace platform
