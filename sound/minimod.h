// The music kit the interview programs link: device choice, background MOD
// playback, channel volumes, stop.  Modules are decoded by libopenmpt and
// mixed into the host's audio output; the device list and prompt are printed
// through DOS character output on the emulated screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "pc/machine.h"

namespace sound {

// Which program links the kit: the two carry a different name for device 10.
enum class Variant { member, board };

namespace status {
inline constexpr std::uint16_t ok = 0;
inline constexpr std::uint16_t not_a_mod = 1;
inline constexpr std::uint16_t already_playing = 2;
inline constexpr std::uint16_t out_of_memory = 4;

// The line the programs print when load-and-play fails with `s`: "Not a
// mod", "Already playing" or "Out of memory"; empty for any other status
// (the tune plays).
inline std::string_view failure_line(std::uint16_t s) {
  switch (s) {
    case not_a_mod:
      return "Not a mod";
    case already_playing:
      return "Already playing";
    case out_of_memory:
      return "Out of memory";
    default:
      return {};
  }
}
}  // namespace status

inline constexpr std::uint16_t device_pc_speaker = 0;
inline constexpr std::uint16_t device_sound_blaster = 7;
inline constexpr std::uint16_t device_none = 255;

// Conventional memory left free for the module: 640 KiB less DOS and its
// drivers (about 64 KiB) and the program's image, data and 16 KiB stack
// (together 64 KiB).  The kit takes the module file whole into memory, so a
// larger file gives status::out_of_memory.
inline constexpr std::size_t free_memory_bytes = 512 * 1024;

class MiniMod {
 public:
  MiniMod(pc::Machine& machine, Variant variant);
  ~MiniMod();  // stops playback

  void init();
  // Prints the device list and the prompt, waits for an offered letter,
  // returns the device number (255 for the no-sound entry).
  std::uint16_t select_device();
  void set_channel_volumes(std::uint8_t v1, std::uint8_t v2, std::uint8_t v3, std::uint8_t v4);
  // Loads the module file (a CP437 name in the DOS current directory, else
  // in the program's directory) and starts it looping in the background on
  // `device`.  Returns a status above.  The rate is the mixing rate (kept
  // within 8000..48000 Hz); the flag and mode are accepted and not used.
  std::uint16_t load_and_play(std::uint16_t device, std::uint16_t rate_hz, std::uint16_t flag,
                              std::uint16_t mode, std::string_view file_name);
  // Ends playback and hands the output back; does nothing when nothing plays.
  void stop();
  bool playing() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sound
