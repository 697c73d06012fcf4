// The browser host: the screen on a <canvas> (its dots as DAC indices and
// the DAC apart, hosts/web/indexed_picture.h), the keyboard's events from the
// page, sound through Web Audio, and waits that hand the thread back to the
// browser (ASYNCIFY saves the program's stack while it sleeps).
#pragma once

#include <memory>
#include <vector>

#include "hosts/key_feed.h"
#include "hosts/shown_state.h"
#include "hosts/web/indexed_picture.h"
#include "hosts/web/key_map.h"
#include "hosts/web/web_audio.h"
#include "pc/host.h"

namespace hosts::web {

class WebHost final : public pc::Host {
 public:
  explicit WebHost(bool live_input);
  ~WebHost() override;

  void present(const pc::Machine& machine, std::uint64_t frame) override;
  void pump(pc::Machine& machine, std::optional<WallTime> sleep_until, bool wake_on_input) override;
  // The page shows the blink phases as they are drawn into the picture:
  // while the program waits, only the frames at which one moves are wanted.
  std::optional<std::uint64_t> next_present_frame(std::uint64_t frame) const override;
  pc::AudioOut* audio() override { return &audio_; }
  bool has_live_input() const override { return live_input_; }
  void finish(pc::Machine& machine, int exit_code) override;

  // From the page's event handlers, which may run while the program sleeps:
  // they only queue.  Returns true when the event was taken (and is kept
  // from the browser).
  bool key_event(std::string_view code, std::string_view key, KeyModifiers mods);
  void text_event(std::string_view utf8);

  // The host of the running program, for the page's calls.
  static WebHost* current();

 private:
  bool live_input_;
  bool finished_ = false;
  WebAudioOut audio_;
  ShownState shown_;
  IndexedPicture picture_;
  KeyFeed keys_;  // a paste or fast typing loses nothing
};

// "exit code N: what it means", the line under the final screen; `reason`
// is the machine's account of an end it caused (a run-time error, the end
// of a key script), empty otherwise.
std::string end_line(int exit_code, std::string_view reason);

}  // namespace hosts::web
