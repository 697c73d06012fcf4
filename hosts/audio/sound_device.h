// This machine's sound device, as the window and terminal hosts offer it:
// the kit's mix is pulled on the device's own thread, at the rate the kit
// asks for (the device's driver converts to what it plays).
#pragma once

#include <memory>

#include "pc/host.h"

namespace hosts::audio {

class SoundDevice : public pc::AudioOut {
 public:
  // Whether a device was found that can play.
  virtual bool available() const = 0;
};

struct SoundDeviceOptions {
  // The host handles SIGINT and SIGTERM itself; the sound library must not
  // take them over.
  bool host_keeps_signals = false;
};

// Looks for a device once, keeping the driver's own complaints off the
// user's screen.  nullptr where this build has no sound device support.
std::unique_ptr<SoundDevice> open_sound_device(const SoundDeviceOptions& options);

}  // namespace hosts::audio
