// Sound through Web Audio.  The browser has one thread, so nothing renders
// behind the program's back: the host calls top_up() whenever the program
// waits, and it renders the mixer's samples at the kit's rate into buffers
// queued ahead of the audio clock, enough that a short stall of the page
// leaves no gap.  The audio context starts with the first key (browsers
// allow sound only after a gesture); until then the samples due are
// rendered and dropped, so the music keeps its place in program time.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/host.h"

namespace hosts::web {

class WebAudioOut final : public pc::AudioOut {
 public:
  static constexpr int ahead_ms = 250;  // queued ahead of the audio clock
  static constexpr int chunk_ms = 40;   // one buffer

  bool start(int rate_hz, pc::AudioSource* source) override;
  void stop() override;
  // Renders and queues what the audio clock will need next.
  void top_up();
  // Milliseconds until top_up() is next needed (the queue is down to
  // `refill_at_ms`); a large figure while no tune plays.
  int refill_in_ms() const;
  static constexpr int refill_at_ms = ahead_ms - 3 * chunk_ms;

 private:
  pc::AudioSource* source_ = nullptr;
  int rate_hz_ = 0;
  std::vector<std::int16_t> chunk_;
};

}  // namespace hosts::web
