/*
 * Hands samples from the recording to the device's thread through one locked queue, with playing_
 * deciding whether a pull takes samples or gets silence.
 */
#include "hosts/record/live_copy.h"

#include <algorithm>

namespace hosts::record {

void LiveCopy::push(const std::int16_t* samples, std::size_t count) {
  const std::lock_guard<std::mutex> lock(mutex_);
  queue_.insert(queue_.end(), samples, samples + count);
  // Dropping from the front keeps the newest samples; lead_ must not exceed most_, or the trimmed
  // queue could never start playing.
  if (queue_.size() > most_)
    queue_.erase(queue_.begin(),
                 queue_.begin() + static_cast<std::ptrdiff_t>(queue_.size() - most_));
}

void LiveCopy::clear() {
  const std::lock_guard<std::mutex> lock(mutex_);
  queue_.clear();
  playing_ = false;
}

void LiveCopy::render(std::int16_t* out, std::size_t frames) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!playing_ && queue_.size() >= lead_) playing_ = true;
  std::size_t n = 0;
  if (playing_) {
    n = std::min(frames, queue_.size());
    std::copy_n(queue_.begin(), n, out);
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
    if (n < frames) playing_ = false;  // ran dry: wait for the lead again
  }
  std::fill(out + n, out + frames, std::int16_t{0});
}

}  // namespace hosts::record
