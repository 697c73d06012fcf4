#include "hosts/terminal/terminal_host.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "hosts/audio/sound_device.h"
#include "hosts/shown_state.h"
#include "hosts/terminal/key_decoder.h"
#include "hosts/terminal/screen_model.h"
#include "hosts/terminal/screen_writer.h"
#include "hosts/terminal/tty.h"
#include "hosts/terminal/wait_steps.h"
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
// CP437 output is for BBS terminals, which know none of the above: the page
// is drawn on the screen itself, the bottom right cell never written (it
// would scroll), and the final screen stays as the program left it.
constexpr const char* bbs_enter_sequence = "\x1b[?25l";
constexpr const char* bbs_leave_sequence = "\x1b[0m\x1b[?25h";

std::uint64_t wall_ms() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

// The hold's message for a terminal of `cols` x `rows`, placed line by line
// and wrapped by hand: the terminal's own wrap is off.
std::string too_small_message(int cols, int rows) {
  const std::string message = "This program needs a terminal of 80 x 25; this one is " +
                              std::to_string(cols) + " x " + std::to_string(rows) +
                              ". Enlarge it to go on (Ctrl+C ends).";
  std::string out;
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
  return out;
}

class TerminalHost final : public pc::Host {
 public:
  TerminalHost(const HostOptions& options, WriterOptions writer, DecoderOptions decoder)
      : live_input_(options.live_input), writer_(writer), decoder_(decoder) {}

  bool open(std::string* error) {
    if (!tty_.open(bbs() ? bbs_leave_sequence : leave_sequence, error)) return false;
    send(enter() + writer_.clear_sequence());
    unwritten_cell();
    return true;
  }

  void present(const pc::Machine& machine, std::uint64_t frame) override {
    frame_ = frame;
    draw(machine.vga());
  }

  // Each turn: signals, a wait for input, the keys decoded and handed on as
  // the keyboard has room, then the decision to wait on or go back.
  void pump(pc::Machine& machine, std::optional<WallTime> sleep_until,
            bool wake_on_input) override {
    for (;;) {
      if (feed_typeahead(machine) && wake_on_input) return;
      take_signals(machine);
      read_keys(input_timeout_ms(ms_left(sleep_until), too_small_, key_deadline_left_ms()));
      WaitTurn turn;
      turn.delivered = hand_on_keys(machine);
      turn.holding = too_small_;
      // While held, a signal that came during the wait ends it at once.
      turn.quit = too_small_ && tty_.take_quit();
      turn.ctrl_c = std::any_of(keys_.begin(), keys_.end(), [](const TermKey& k) {
        return k.kind == TermKey::Kind::ctrl_break;
      });
      turn.wake_on_input = wake_on_input;
      turn.deadline_passed = !sleep_until || std::chrono::steady_clock::now() >= *sleep_until;
      switch (after_turn(turn)) {
        case WaitNext::go_on:
          continue;
        case WaitNext::end_hold:
          machine.request_break();
          return;
        case WaitNext::back_to_program:
          return;
      }
    }
  }

  bool has_live_input() const override { return live_input_; }

  // Sound plays on this machine's audio device, except over SSH, where this
  // machine is not where the user sits.
  pc::AudioOut* audio() override {
    if (!audio_probed_) {
      audio_probed_ = true;
      audio::SoundDeviceOptions options;
      options.host_keeps_signals = true;
      if (!over_ssh()) audio_ = audio::open_sound_device(options);
    }
    return audio_ && audio_->available() ? audio_.get() : nullptr;
  }

  void finish(pc::Machine& machine, int /*exit_code*/) override {
    // Leave the alternate screen and put the final page on the normal one,
    // with the cursor where the program left it.
    if (audio_) audio_->stop();
    const pc::Vga& vga = machine.vga();
    if (bbs()) {
      // The final page whole where it is, even after skipped frames.
      if (vga.mode() == pc::VideoMode::text80x25 && !too_small_) {
        std::string out;
        build_text_grid(vga, grid_);
        writer_.draw(grid_, 1, 1, out);
        send(out);
      }
      tty_.close();
      return;
    }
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
    send(out);
  }

 private:
  bool bbs() const { return !writer_.options().utf8; }
  // With wrap on, the terminal's bottom right cell scrolls when written.
  void unwritten_cell() {
    if (bbs()) writer_.set_unwritten_cell(tty_.columns(), tty_.rows());
  }
  std::string enter() const { return bbs() ? bbs_enter_sequence : enter_sequence; }

  // Every byte for the terminal goes out here.
  void send(const std::string& bytes) { tty_.write_all(bytes); }

  // The signals that came since the last look: a quit is Ctrl+Break for the
  // program; after a stop or a resize the screen is set up and drawn afresh.
  void take_signals(pc::Machine& machine) {
    if (tty_.take_quit()) machine.request_break();
    const bool continued = tty_.take_continue();
    if (continued) send(enter());
    if (tty_.take_resize() || continued) {
      tty_.update_size();
      unwritten_cell();
      writer_.invalidate();
      shown_.forget();
      send(writer_.clear_sequence());
      draw(machine.vga());
    }
  }

  // Milliseconds until `t` (rounded up: a wait that ended a fraction early
  // would spin), none for no deadline.
  static std::optional<std::int64_t> ms_left(std::optional<WallTime> t) {
    if (!t) return std::nullopt;
    return std::chrono::ceil<std::chrono::milliseconds>(*t - std::chrono::steady_clock::now())
        .count();
  }

  // Milliseconds until the decoder must decide a half-read sequence, if any.
  std::optional<std::int64_t> key_deadline_left_ms() const {
    const auto deadline = decoder_.deadline_ms();
    if (!deadline) return std::nullopt;
    const auto now = wall_ms();
    return *deadline > now ? static_cast<std::int64_t>(*deadline - now) : 0;
  }

  // Waits up to `timeout_ms` for input and decodes it into keys_.
  void read_keys(int timeout_ms) {
    const std::string bytes = tty_.wait_input(timeout_ms);
    keys_.clear();
    if (!bytes.empty()) decoder_.feed(bytes, wall_ms(), keys_);
    decoder_.tick(wall_ms(), keys_);
  }

  // Ctrl+C goes through at once; other keys wait in the type-ahead until the
  // BIOS queue has room: a paste or a fast burst from the terminal would
  // otherwise overflow its 15 places.  True when a key reached the keyboard.
  bool hand_on_keys(pc::Machine& machine) {
    bool delivered = false;
    for (const TermKey& k : keys_) {
      if (k.kind == TermKey::Kind::ctrl_break) {
        delivered |= deliver(machine, k);
      } else {
        typeahead_.push_back(k);
      }
    }
    delivered |= feed_typeahead(machine);
    return delivered;
  }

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
        send(writer_.clear_sequence() + "\x1b[?25l" + too_small_message(cols, rows));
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
    if (!out.empty()) send(out);
  }

  static bool over_ssh() {
    for (const char* name : {"SSH_CONNECTION", "SSH_CLIENT", "SSH_TTY"}) {
      const char* v = std::getenv(name);
      if (v && *v) return true;
    }
    return false;
  }

  bool live_input_;
  std::unique_ptr<audio::SoundDevice> audio_;
  bool audio_probed_ = false;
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

ColorMode color_mode(TerminalColors colors) {
  switch (colors) {
    case TerminalColors::c256:
      return ColorMode::c256;
    case TerminalColors::c16:
      return ColorMode::c16;
    case TerminalColors::palette:
      return ColorMode::palette;
    case TerminalColors::automatic:
    case TerminalColors::truecolor:
      break;
  }
  return ColorMode::truecolor;
}

}  // namespace

std::unique_ptr<pc::Host> make_terminal_host(const HostOptions& options, std::string* error) {
  WriterOptions writer;
  writer.utf8 = options.charset == Charset::utf8;
  writer.colors = color_mode(options.colors);
  DecoderOptions decoder;
  decoder.utf8 = writer.utf8;
  const char* term = std::getenv("TERM");
  decoder.linux_console = term && std::strcmp(term, "linux") == 0;
  auto host = std::make_unique<TerminalHost>(options, writer, decoder);
  if (!host->open(error)) return nullptr;
  return host;
}

}  // namespace hosts
