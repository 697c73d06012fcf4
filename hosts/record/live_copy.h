// The sound of a recording on the real clock, played as well: the samples
// the recording pulls by program time are queued for the host's sound
// device, which pulls them on its own thread at its own pace.  Playing
// starts once a short lead is queued, and starts over after the queue runs
// dry, so the device never plays a gap in small pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

#include "pc/host.h"

namespace hosts::record {

class LiveCopy : public pc::AudioSource {
 public:
  // `lead` samples are queued before playing starts; beyond `most` the
  // oldest are dropped (the device fell behind).
  LiveCopy(std::size_t lead, std::size_t most) : lead_(lead), most_(most) {}
  void push(const std::int16_t* samples, std::size_t count);
  void clear();
  // The device's pull: queued samples once the lead is there, else silence.
  void render(std::int16_t* out, std::size_t frames) override;

 private:
  std::mutex mutex_;
  std::deque<std::int16_t> queue_;
  std::size_t lead_, most_;
  bool playing_ = false;
};

}  // namespace hosts::record
