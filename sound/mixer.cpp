/*
 * Renders the module into blocks of mono 16-bit samples, steered by commands from another thread.
 * post() only queues a command under the lock; render() takes the queue at the start of each block
 * and applies it, so a change is heard from the next block on. Module, volumes and rate have no
 * lock of their own.
 */
#include "sound/mixer.h"

#include <algorithm>
#include <libopenmpt/libopenmpt_ext.hpp>
#include <map>
#include <sstream>
#include <string>

namespace sound {

Mixer::Mixer() {
  pending_.reserve(8);
  taken_.reserve(8);
}

Mixer::~Mixer() = default;

void Mixer::post(Command command) {
  std::lock_guard lock(mutex_);
  pending_.push_back(std::move(command));
}

void Mixer::take_commands() {
  {
    std::lock_guard lock(mutex_);
    if (pending_.empty()) return;
    // The swap keeps the lock short, and both vectors keep their reserved space for reuse.
    std::swap(pending_, taken_);
  }
  // Commands apply in posting order, so a Halt followed by a Play leaves the new tune playing.
  for (Command& c : taken_) {
    if (auto* play = std::get_if<Play>(&c)) {
      module_ = std::move(play->module);
      output_ = play->output;
      rate_hz_ = play->rate_hz;
    } else if (auto* v = std::get_if<Volumes>(&c)) {
      volumes_ = v->volumes;
    } else {
      module_.reset();
    }
  }
  taken_.clear();
}

// Call this only while no render() can be running.
void Mixer::settle() {
  take_commands();
}

// The decoder sets channel volumes back when it seeks or loops, so they are
// applied before every block.
void Mixer::apply_volumes() {
  auto* interactive =
      static_cast<openmpt::ext::interactive*>(module_->get_interface(openmpt::ext::interactive_id));
  if (interactive == nullptr) return;
  const int channels = std::min<int>(4, module_->get_num_channels());
  // 255 becomes 1.0, full volume, and 0 becomes silence.
  for (int ch = 0; ch < channels; ++ch) interactive->set_channel_volume(ch, volumes_[ch] / 255.0);
}

void Mixer::render(std::int16_t* out, std::size_t frames) {
  take_commands();
  std::size_t done = 0;
  if (module_) {
    apply_volumes();
    while (done < frames) {
      std::size_t n = module_->read(rate_hz_, frames - done, out + done);
      if (n == 0) break;
      done += n;
    }
    if (output_ == Output::speaker)
      for (std::size_t i = 0; i < done; ++i) out[i] = speaker_level(out[i]);
  }
  // Whatever the decoder did not fill is zeroed, which is the whole block when there is no module.
  std::fill(out + done, out + frames, std::int16_t{0});
}

// Data the decoder rejects raises openmpt::exception, which the caller must catch.
std::shared_ptr<openmpt::module_ext> decode_module(const std::vector<std::uint8_t>& bytes) {
  std::ostringstream log;  // the decoder's remarks are of no use to the user
  const std::map<std::string, std::string> ctls = {{"render.resampler.emulate_amiga?", "0"},
                                                   {"play.at_end?", "continue"}};
  auto module = std::make_shared<openmpt::module_ext>(bytes, log, ctls);
  module->ctl_set_integer("dither", 0);  // plain 16-bit words, the same on every run
  module->set_repeat_count(-1);
  // A filter length of 1 turns interpolation off in libopenmpt.
  module->set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, 1);
  return module;
}

// Clearing the low ten bits leaves 64 levels and rounds downwards: 1500 becomes 1024, and -1
// becomes -1024.
std::int16_t speaker_level(std::int16_t sample) {
  return static_cast<std::int16_t>(sample & ~0x3FF);
}

}  // namespace sound
