// A build without a sound library: no host has a sound device.
#include "hosts/audio/sound_device.h"

namespace hosts::audio {

std::unique_ptr<SoundDevice> open_sound_device(const SoundDeviceOptions&) {
  return nullptr;
}

}  // namespace hosts::audio
