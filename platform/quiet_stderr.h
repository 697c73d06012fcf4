// Standard error silenced for a while: some libraries print their failures
// straight to it (ALSA on a machine without a sound card).
#pragma once

#include "platform/handle.h"

namespace platform {

class QuietStderr {
 public:
  QuietStderr();   // standard error goes nowhere ...
  ~QuietStderr();  // ... until this
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  Handle saved_ = no_handle;
};

}  // namespace platform
