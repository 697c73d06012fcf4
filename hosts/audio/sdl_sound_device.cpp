// The sound device through SDL's audio.
#include <SDL2/SDL.h>

#include <cstring>

#include "hosts/audio/sound_device.h"
#include "platform/quiet_stderr.h"

namespace hosts::audio {

namespace {

// Runs `f` with standard error sent to /dev/null: ALSA prints its failures
// on a machine without a sound card straight to the terminal.
template <typename F>
auto quietly(F f) {
  const platform::QuietStderr quiet;
  return f();
}

class SdlSoundDevice final : public SoundDevice {
 public:
  SdlSoundDevice();
  ~SdlSoundDevice() override;
  bool available() const override { return available_; }

  bool start(int rate_hz, pc::AudioSource* source) override;
  void stop() override;

 private:
  static void callback(void* self, Uint8* stream, int len);
  bool subsystem_up_ = false;
  bool available_ = false;
  SDL_AudioDeviceID device_ = 0;
  pc::AudioSource* source_ = nullptr;
};

SdlSoundDevice::SdlSoundDevice() {
  // The subsystem stays up until the end even when no device opens: ALSA's
  // device watcher sleeps in 100 ms naps, and taking the subsystem down waits
  // for the nap to end, which would hold back the first picture.
  subsystem_up_ = quietly([] { return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0; });
  if (!subsystem_up_) return;
  available_ = quietly([] {
    SDL_AudioSpec want{}, have{};
    want.freq = 10000;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    const SDL_AudioDeviceID probe = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (probe == 0) return false;
    SDL_CloseAudioDevice(probe);
    return true;
  });
}

SdlSoundDevice::~SdlSoundDevice() {
  stop();
  if (subsystem_up_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlSoundDevice::start(int rate_hz, pc::AudioSource* source) {
  if (!available_) return false;
  stop();
  SDL_AudioSpec want{}, have{};
  want.freq = rate_hz;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = &SdlSoundDevice::callback;
  want.userdata = this;
  source_ = source;
  device_ = quietly([&] { return SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0); });
  if (device_ == 0) {
    source_ = nullptr;
    return false;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlSoundDevice::stop() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);  // returns once the callback has finished
    device_ = 0;
  }
  source_ = nullptr;
}

void SdlSoundDevice::callback(void* self, Uint8* stream, int len) {
  auto* me = static_cast<SdlSoundDevice*>(self);
  const std::size_t frames = static_cast<std::size_t>(len) / sizeof(std::int16_t);
  if (me->source_) {
    me->source_->render(reinterpret_cast<std::int16_t*>(stream), frames);
  } else {
    std::memset(stream, 0, static_cast<std::size_t>(len));
  }
}

}  // namespace

std::unique_ptr<SoundDevice> open_sound_device(const SoundDeviceOptions& options) {
  if (options.host_keeps_signals) SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  return std::make_unique<SdlSoundDevice>();
}

}  // namespace hosts::audio
