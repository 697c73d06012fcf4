// The window host's sound output: an SDL audio device that pulls the kit's
// mix on SDL's audio thread, at the rate the kit asks for (SDL converts to
// what the device plays).
#pragma once

#include <SDL2/SDL.h>

#include "pc/host.h"

namespace hosts::window {

class SdlAudioOut final : public pc::AudioOut {
 public:
  // Opens SDL's audio once to learn whether a device exists, keeping the
  // driver's own complaints off the user's screen.
  SdlAudioOut();
  ~SdlAudioOut() override;
  bool available() const { return available_; }

  bool start(int rate_hz, pc::AudioSource* source) override;
  void stop() override;

 private:
  static void callback(void* self, Uint8* stream, int len);
  bool subsystem_up_ = false;
  bool available_ = false;
  SDL_AudioDeviceID device_ = 0;
  pc::AudioSource* source_ = nullptr;
};

}  // namespace hosts::window
