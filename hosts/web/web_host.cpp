/*
 * Runs the program's host side inside a browser page. present() sends out a picture when it
 * changed, pump() feeds waiting keys, tops up the sound and sleeps, and finish() shows the last
 * picture and reports the end. The exported functions at the bottom take the page's events to the
 * host that `running` points to, where they only join the queue in keys_; the next turn of pump()
 * feeds them to the machine.
 */
#include "hosts/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "hosts/web/page.h"
#include "pc/exit_codes.h"
#include "pc/machine.h"
#include "pc/renderer.h"

namespace hosts::web {
namespace {

WebHost* running = nullptr;

// Milliseconds until `t`, rounded up so that a wait never ends early.
int ms_until(pc::Host::WallTime t) {
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(t - std::chrono::steady_clock::now());
  // A deadline already past gives 0, and a far one is cut to 1,000,000 ms so that the count fits
  // an int. pump() measures again after each sleep, so a cut wait still runs its full length.
  return static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, 1000 * 1000));
}

}  // namespace

WebHost::WebHost(bool live_input) : live_input_(live_input), keys_(live_input) {
  running = this;
}

WebHost::~WebHost() {
  audio_.stop();
  // A host constructed later has taken the pointer over and must keep it.
  if (running == this) running = nullptr;
}

WebHost* WebHost::current() {
  return running;
}

void WebHost::present(const pc::Machine& machine, std::uint64_t frame) {
  if (!shown_.update(machine.vga(), frame)) return;  // the picture would not change
  const double start_ms = emscripten_get_now();
  // The inputs can differ while the dots and colours come out the same; then the page is not
  // called.
  const IndexedPicture::Change change = picture_.update(shown_.inputs());
  if (!change.any()) return;
  page_show(picture_.dots().data(), picture_.width(), picture_.height(), change.rows.first,
            change.rows.count, change.colours ? picture_.colours().data() : nullptr,
            picture_.picture_width(), emscripten_get_now() - start_ms);
}

std::optional<std::uint64_t> WebHost::next_present_frame(std::uint64_t frame) const {
  return pc::next_change_frame(shown_.inputs(), frame);
}

// Each turn does its work before it sleeps, so a call without a deadline (ms is 0) still feeds
// keys and sound once. With 250 ms of sound queued, refill_in_ms() gives 250 - 130 = 120: a 500 ms
// wait sleeps at most 120 ms, then loops and measures what is left.
void WebHost::pump(pc::Machine& machine, std::optional<WallTime> sleep_until, bool wake_on_input) {
  for (;;) {
    const bool delivered = keys_.feed(machine).any();
    page_input_queued(static_cast<int>(keys_.waiting() + machine.keyboard().queued()));
    audio_.top_up();
    if (delivered && wake_on_input) return;
    const int ms = sleep_until ? ms_until(*sleep_until) : 0;
    if (ms <= 0) return;
    // A long wait is broken only where a tune needs its queue topped up.
    page_sleep(std::min(ms, audio_.refill_in_ms()), wake_on_input);
  }
}

bool WebHost::key_event(std::string_view code, std::string_view key, KeyModifiers mods) {
  const std::vector<Keystroke> keys = map_key(code, key, mods);
  if (finished_) return false;
  for (const Keystroke& k : keys) keys_.add(k);
  return !keys.empty();
}

void WebHost::text_event(std::string_view utf8) {
  if (finished_ || !live_input_) return;
  for (const Keystroke& k : map_text(utf8)) keys_.add(k);
}

// The last picture goes out before the page hears of the end. From finished_ on, key_event()
// returns false and queues nothing, so keys go back to the browser.
void WebHost::finish(pc::Machine& machine, int exit_code) {
  audio_.stop();
  present(machine, machine.clock().frame());
  finished_ = true;
  keys_.clear();
  page_finished(exit_code, end_line(exit_code, machine.exit_reason).c_str(),
                static_cast<double>(machine.clock().now_us()) / 1000.0);
}

// A reason from the machine wins over the meaning of the code; without one, code 0 gives "Exit
// code 0: the program ended normally."
std::string end_line(int exit_code, std::string_view reason) {
  std::string meaning;
  if (!reason.empty()) {
    meaning = reason;
  } else if (exit_code == 0) {
    meaning = "the program ended normally";
  } else if (exit_code == pc::exit_code::ctrl_break) {
    meaning = "ended by Ctrl+Break";
  } else if (exit_code == pc::exit_code::usage) {
    meaning = "bad input before the run";
  } else if (exit_code == pc::exit_code::internal) {
    meaning = "the port itself failed";
  } else {
    meaning = "the program's own exit code";
  }
  return "Exit code " + std::to_string(exit_code) + ": " + meaning + ".";
}

}  // namespace hosts::web

// --- the page's calls ---

namespace {
char event_text[256];
}

extern "C" {

// The buffer the page writes an event's strings into: KeyboardEvent.code,
// a NUL, KeyboardEvent.key, a NUL; or the text of a text event.
EMSCRIPTEN_KEEPALIVE char* bbs_event_buffer() {
  return event_text;
}
EMSCRIPTEN_KEEPALIVE int bbs_event_buffer_size() {
  return sizeof event_text;
}

// Bits of `mods`: 1 Ctrl, 2 left Alt, 4 Shift, 8 NumLock.
EMSCRIPTEN_KEEPALIVE int bbs_key(int mods) {
  hosts::web::WebHost* host = hosts::web::WebHost::current();
  event_text[sizeof event_text - 1] = 0;
  const std::string_view code(event_text);
  const std::string_view key(event_text + code.size() + 1);
  hosts::KeyModifiers m{(mods & 1) != 0, (mods & 2) != 0, (mods & 4) != 0, (mods & 8) != 0};
  // With no host there is no queue to add to, but the page still gets the answer a running host
  // would give: whether the key maps to a keystroke.
  if (!host) return !hosts::web::map_key(code, key, m).empty();
  return host->key_event(code, key, m);
}

EMSCRIPTEN_KEEPALIVE void bbs_text() {
  event_text[sizeof event_text - 1] = 0;
  if (hosts::web::WebHost* host = hosts::web::WebHost::current()) host->text_event(event_text);
}
}
