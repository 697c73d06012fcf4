#include "hosts/terminal/terminal_host.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "hosts/shown_state.h"
#ifdef BBS_HAVE_WINDOW
#include <SDL2/SDL.h>

#include "hosts/window/sdl_audio.h"
#endif

#include "hosts/terminal/key_decoder.h"
#include "hosts/terminal/screen_model.h"
#include "hosts/terminal/screen_writer.h"
#include "hosts/terminal/tty.h"
#include "pc/machine.h"

namespace hosts {

namespace {

using namespace hosts::terminal;

// Sent on the way in: alternate screen, no automatic wrap, hidden cursor,
// application keypad that NumLock does not override, the kitty keyboard
// protocol's unambiguous keys (terminals without it ignore the request).
constexpr const char* enter_sequence = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b=\x1b[?1035l\x1b[>1u";
// Sent on every way out.
constexpr const char* leave_sequence =
    "\x1b[0m\x1b[<u\x1b[?1035h\x1b>\x1b[?7h\x1b[0 q\x1b[?25h\x1b]104\x1b\\\x1b[?1049l";

std::uint64_t wall_ms() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

class TerminalHost final : public pc::Host {
 public:
  TerminalHost(const HostOptions& options, WriterOptions writer, DecoderOptions decoder)
      : live_input_(options.live_input), writer_(writer), decoder_(decoder) {}

  bool open(std::string* error) {
    if (!tty_.open(leave_sequence, error)) return false;
    tty_.write_all(enter_sequence + writer_.clear_sequence());
    return true;
  }

  void present(const pc::Machine& machine, std::uint64_t frame) override {
    frame_ = frame;
    draw(machine.vga());
  }

  void pump(pc::Machine& machine, std::optional<WallTime> sleep_until,
            bool wake_on_input) override {
    for (;;) {
      if (feed_typeahead(machine) && wake_on_input) return;
      if (tty_.take_quit()) machine.request_break();
      const bool continued = tty_.take_continue();
      if (continued) tty_.write_all(enter_sequence);
      if (tty_.take_resize() || continued) {
        tty_.update_size();
        writer_.invalidate();
        shown_.forget();
        tty_.write_all(writer_.clear_sequence());
        draw(machine.vga());
      }
      int timeout_ms = 0;
      if (sleep_until) {
        // Rounded up: a wait that ended a fraction early would spin.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            *sleep_until - std::chrono::steady_clock::now());
        timeout_ms = static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, 1000 * 1000));
      }
      // A terminal too small to show the page holds the program until it grows.
      if (too_small_) timeout_ms = -1;
      if (auto deadline = decoder_.deadline_ms()) {
        const auto now = wall_ms();
        const int until_esc = *deadline > now ? static_cast<int>(*deadline - now) : 0;
        if (timeout_ms < 0 || until_esc < timeout_ms) timeout_ms = until_esc;
      }
      const std::string bytes = tty_.wait_input(timeout_ms);
      keys_.clear();
      if (!bytes.empty()) decoder_.feed(bytes, wall_ms(), keys_);
      decoder_.tick(wall_ms(), keys_);
      // Keys wait here until the BIOS queue has room: a paste or a fast
      // burst from the terminal would otherwise overflow its 15 places.
      bool delivered = false;
      for (const TermKey& k : keys_) {
        if (k.kind == TermKey::Kind::ctrl_break) {
          delivered |= deliver(machine, k);
        } else {
          typeahead_.push_back(k);
        }
      }
      delivered |= feed_typeahead(machine);
      if (too_small_) {
        // Only Ctrl+C or a signal ends the wait for a larger terminal.
        const bool ctrl_c = std::any_of(keys_.begin(), keys_.end(), [](const TermKey& k) {
          return k.kind == TermKey::Kind::ctrl_break;
        });
        if (tty_.take_quit() || ctrl_c) {
          machine.request_break();
          return;
        }
        continue;
      }
      if (delivered && wake_on_input) return;
      if (!sleep_until || std::chrono::steady_clock::now() >= *sleep_until) return;
    }
  }

  bool has_live_input() const override { return live_input_; }

  // Sound plays on this machine's audio device, except over SSH, where this
  // machine is not where the user sits.
  pc::AudioOut* audio() override {
#ifdef BBS_HAVE_WINDOW
    if (!audio_probed_) {
      audio_probed_ = true;
      if (!over_ssh()) {
        // The terminal host keeps its own signal handling.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        audio_ = std::make_unique<window::SdlAudioOut>();
      }
    }
    return audio_ && audio_->available() ? audio_.get() : nullptr;
#else
    return nullptr;
#endif
  }

  void finish(pc::Machine& machine, int /*exit_code*/) override {
    // Leave the alternate screen and put the final page on the normal one,
    // with the cursor where the program left it.
#ifdef BBS_HAVE_WINDOW
    if (audio_) audio_->stop();
#endif
    const pc::Vga& vga = machine.vga();
    tty_.close();
    if (vga.mode() != pc::VideoMode::text80x25) return;
    Grid grid;
    build_text_grid(vga, grid);
    ScreenWriter plain(writer_.options());
    std::string out = plain.plain_lines(grid);
    out += "\r";
    const int up = 24 - grid.cursor_row;
    if (up > 0) out += "\x1b[" + std::to_string(up) + "A";
    if (grid.cursor_column > 0) out += "\x1b[" + std::to_string(grid.cursor_column) + "C";
    tty_.write_all(out);
  }

 private:
  bool feed_typeahead(pc::Machine& machine) {
    bool fed = false;
    while (!typeahead_.empty() && machine.keyboard().queued() < pc::Keyboard::queue_capacity) {
      fed |= deliver(machine, typeahead_.front());
      typeahead_.pop_front();
    }
    return fed;
  }

  bool deliver(pc::Machine& machine, const TermKey& k) {
    if (k.kind == TermKey::Kind::ctrl_break) {
      // The first Ctrl+C is Ctrl+Break for the program; a second one ends
      // the run even where the program does not look (the intro's hook).
      if (breaks_++ > 0) machine.request_break();
      machine.keyboard().ctrl_break();
      return true;
    }
    if (!live_input_) return false;
    machine.keyboard().type(k.scan, k.ascii, k.extended);
    return true;
  }

  void draw(const pc::Vga& vga) {
    // Nothing the screen shows has changed: nothing to build or send.
    if (!shown_.update(vga, frame_)) return;
    // A terminal still busy with earlier frames (a slow link) skips this
    // one; a later frame sends what changed since the last one it took.
    if (!tty_.writable()) {
      shown_.forget();
      return;
    }
    std::string out;
    const bool text = vga.mode() == pc::VideoMode::text80x25;
    const int cols = tty_.columns(), rows = tty_.rows();
    if (text && (cols < 80 || rows < 25)) {
      if (!too_small_) {
        too_small_ = true;
        out = writer_.clear_sequence() + "\x1b[?25l";
        // Wrapped by hand: the terminal's own wrap is off.
        const std::string message = "This program needs a terminal of 80 x 25; this one is " +
                                    std::to_string(cols) + " x " + std::to_string(rows) +
                                    ". Enlarge it to go on (Ctrl+C ends).";
        int row = 1;
        std::string line;
        auto flush = [&] {
          if (row <= rows) out += "\x1b[" + std::to_string(row++) + ";1H" + line;
          line.clear();
        };
        std::size_t i = 0;
        while (i < message.size()) {
          std::size_t j = message.find(' ', i);
          if (j == std::string::npos) j = message.size();
          std::string word = message.substr(i, j - i);
          if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > cols) flush();
          if (static_cast<int>(word.size()) > cols)
            word.resize(static_cast<std::size_t>(std::max(cols, 1)));
          line += (line.empty() ? "" : " ") + word;
          i = j + 1;
        }
        flush();
        tty_.write_all(out);
        writer_.invalidate();
      }
      return;
    }
    // Back from the message, or a switch between text and graphics: what
    // the terminal shows beyond the new picture goes.
    if (too_small_ || text == last_graphics_) {
      too_small_ = false;
      last_graphics_ = !text;
      out += writer_.clear_sequence();
      writer_.invalidate();
    }
    if (text) {
      build_text_grid(vga, grid_);
      writer_.draw(grid_, 1, 1, out);
    } else {
      build_graphics_grid(vga, cols, rows, grid_);
      writer_.draw(grid_, 1 + (cols - grid_.width) / 2, 1 + (rows - grid_.height) / 2, out);
    }
    if (!out.empty()) tty_.write_all(out);
  }

  static bool over_ssh() {
    for (const char* name : {"SSH_CONNECTION", "SSH_CLIENT", "SSH_TTY"}) {
      const char* v = std::getenv(name);
      if (v && *v) return true;
    }
    return false;
  }

  bool live_input_;
#ifdef BBS_HAVE_WINDOW
  std::unique_ptr<window::SdlAudioOut> audio_;
  bool audio_probed_ = false;
#endif
  Tty tty_;
  ScreenWriter writer_;
  KeyDecoder decoder_;
  Grid grid_;
  ShownState shown_;
  std::uint64_t frame_ = 0;
  std::vector<TermKey> keys_;
  std::deque<TermKey> typeahead_;
  bool too_small_ = false;
  bool last_graphics_ = false;
  int breaks_ = 0;
};

}  // namespace

std::unique_ptr<pc::Host> make_terminal_host(const HostOptions& options, std::string* error) {
  WriterOptions writer;
  writer.utf8 = options.charset != "cp437";
  if (options.colors == "256") {
    writer.colors = ColorMode::c256;
  } else if (options.colors == "16") {
    writer.colors = ColorMode::c16;
  } else if (options.colors == "palette") {
    writer.colors = ColorMode::palette;
  } else if (options.colors == "auto" || options.colors == "24bit" || options.colors.empty()) {
    writer.colors = ColorMode::truecolor;
  } else {
    if (error) *error = "unknown --colors value '" + options.colors + "' (24bit, 256, 16, palette)";
    return nullptr;
  }
  if (options.charset != "utf8" && options.charset != "cp437" && !options.charset.empty()) {
    if (error) *error = "unknown --charset value '" + options.charset + "' (utf8, cp437)";
    return nullptr;
  }
  DecoderOptions decoder;
  decoder.utf8 = writer.utf8;
  const char* term = std::getenv("TERM");
  decoder.linux_console = term && std::strcmp(term, "linux") == 0;
  auto host = std::make_unique<TerminalHost>(options, writer, decoder);
  if (!host->open(error)) return nullptr;
  return host;
}

}  // namespace hosts
