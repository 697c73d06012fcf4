#include "hosts/web/web_audio.h"

#include <algorithm>
#include <limits>

#include "hosts/web/page.h"

namespace hosts::web {

bool WebAudioOut::start(int rate_hz, pc::AudioSource* source) {
  stop();
  if (!page_audio_start(rate_hz)) return false;
  source_ = source;
  rate_hz_ = rate_hz;
  chunk_.resize(static_cast<std::size_t>(rate_hz * chunk_ms / 1000));
  top_up();
  return true;
}

void WebAudioOut::stop() {
  if (!source_) return;
  source_ = nullptr;
  page_audio_stop();
}

void WebAudioOut::top_up() {
  if (!source_) return;
  // A stall longer than the queue (a hidden tab) costs the missed part, not
  // a burst of catching up.
  for (int n = 0; n < ahead_ms / chunk_ms + 1 && page_audio_queued_ms() < ahead_ms; ++n) {
    source_->render(chunk_.data(), chunk_.size());
    page_audio_queue(chunk_.data(), static_cast<int>(chunk_.size()));
  }
}

int WebAudioOut::refill_in_ms() const {
  if (!source_) return std::numeric_limits<int>::max();
  return std::max(1, page_audio_queued_ms() - refill_at_ms);
}

}  // namespace hosts::web
