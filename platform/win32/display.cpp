#include "platform/display.h"

namespace platform {

// A program started on Windows has a desktop to open windows on.
bool has_display() {
  return true;
}

}  // namespace platform
