// The seam between the emulated PC and the machine it runs on.  A host shows
// the screen, delivers input into the keyboard, sleeps when the program
// waits, and may offer an audio output.  pc/ knows hosts only through this.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "pc/clock.h"

namespace pc {

class Machine;

// Something that produces sound: the music kit's mixer.  render() is called
// from whatever thread the output runs on; the source guards its own state.
class AudioSource {
 public:
  virtual ~AudioSource() = default;
  // Fills `frames` mono 16-bit samples at the rate the output was opened with.
  virtual void render(std::int16_t* out, std::size_t frames) = 0;
};

class AudioOut {
 public:
  virtual ~AudioOut() = default;
  // Starts pulling from `source` at `rate_hz`.  Returns false when no device can play.
  virtual bool start(int rate_hz, AudioSource* source) = 0;
  // Stops pulling; after it returns render() is not called again.
  virtual void stop() = 0;
  // Called by the machine as program time passes (used by outputs that follow
  // program time, such as a WAV recording).
  virtual void time_passed(std::uint64_t /*from_us*/, std::uint64_t /*to_us*/) {}
};

class Host {
 public:
  using WallTime = std::chrono::steady_clock::time_point;
  virtual ~Host() = default;

  // Shows the machine's current screen as display frame `frame`.
  virtual void present(const Machine& machine, std::uint64_t frame) = 0;
  // Moves pending input into machine.keyboard().  When `sleep_until` is set,
  // first sleeps until then, returning early when input arrives if
  // `wake_on_input`.  Never busy-spins.
  virtual void pump(Machine& machine, std::optional<WallTime> sleep_until, bool wake_on_input) = 0;
  // On a real clock, while the program waits and its screen stays as it is:
  // the first display frame after `frame` (the one presented last) that the
  // host wants presented, or nullopt when it wants none.  A host asks for
  // the frames at which what it shows changes by itself (a blink phase it
  // draws) or a frame it had to skip; the machine sleeps through the others.
  // By default every frame.
  virtual std::optional<std::uint64_t> next_present_frame(std::uint64_t frame) const {
    return frame + 1;
  }
  // The host's sound output, or nullptr when it has none.
  virtual AudioOut* audio() { return nullptr; }
  // Whether live input reaches the keyboard (false when a key script drives it).
  virtual bool has_live_input() const { return false; }
  // The clock of a run that chooses none: real where someone watches, virtual
  // on a host that shows nothing.
  virtual ClockKind default_clock() const { return ClockKind::real; }
  // The program has ended with `exit_code`: keep showing the final screen as
  // the host's users expect, restore the terminal, and so on.
  virtual void finish(Machine& /*machine*/, int /*exit_code*/) {}
};

}  // namespace pc
