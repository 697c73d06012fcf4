// The kit's mixer: the audio source a sound output pulls.  The decoded tune
// belongs to it; the program talks to it only through commands that render()
// takes up at the start of its next block, so render() may run on another
// thread (the window host pulls it from its audio thread).
//
// Output: the Sound Blaster gets the mix as it is; the PC speaker gets it
// cut to 64 levels, which is about what its one-bit output driven at the kit
// rate could give.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <variant>
#include <vector>

#include "pc/host.h"

namespace openmpt {
class module_ext;
}

namespace sound {

enum class Output { clean, speaker };

class Mixer : public pc::AudioSource {
 public:
  struct Play {
    std::shared_ptr<openmpt::module_ext> module;
    Output output;
    int rate_hz;
  };
  struct Volumes {
    std::array<std::uint8_t, 4> volumes;
  };
  struct Halt {};
  using Command = std::variant<Play, Volumes, Halt>;

  Mixer();
  ~Mixer() override;

  // Program side.
  void post(Command command);

  // Output side.
  void render(std::int16_t* out, std::size_t frames) override;

  // Takes up pending commands at once; for when no output pulls (after
  // AudioOut::stop, or with no output at all).
  void settle();

 private:
  void take_commands();
  void apply_volumes();

  std::mutex mutex_;
  std::vector<Command> pending_;  // guarded by mutex_
  // Owned by whoever renders.
  std::vector<Command> taken_;
  std::shared_ptr<openmpt::module_ext> module_;
  Output output_ = Output::clean;
  int rate_hz_ = 10000;
  std::array<std::uint8_t, 4> volumes_{255, 255, 255, 255};
};

// The decoder for a module file, set up as the kit plays: looping for ever,
// no interpolation (the nearest sample, as a PC mixer of the time took it),
// no Amiga filter emulation, no dither.  Throws openmpt::exception when the decoder
// cannot play the bytes, std::bad_alloc when memory runs out.
std::shared_ptr<openmpt::module_ext> decode_module(const std::vector<std::uint8_t>& bytes);

// 64 levels, as the PC speaker plays them.
std::int16_t speaker_level(std::int16_t sample);

}  // namespace sound
