#include "hosts/terminal/terminal_host.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "hosts/ansi/key_decoder.h"
#include "hosts/ansi/screen_model.h"
#include "hosts/ansi/screen_writer.h"
#include "hosts/ansi/wait_steps.h"
#include "hosts/audio/sound_device.h"
#include "hosts/key_feed.h"
#include "hosts/shown_state.h"
#include "hosts/terminal/pixel_image.h"
#include "hosts/terminal/pixel_size.h"
#include "hosts/terminal/remote_login.h"
#include "hosts/terminal/terminal_profile.h"
#include "hosts/terminal/terminfo_caps.h"
#include "hosts/terminal/too_small.h"
#include "hosts/terminal/tty.h"
#include "pc/machine.h"
#include "pc/renderer.h"

namespace hosts {

namespace {

using namespace hosts::terminal;
using namespace hosts::ansi;

// The kitty graphics protocol's number for the picture.
constexpr int picture_id = 1;

// Sent on the way in: alternate screen, no automatic wrap, hidden cursor,
// application keypad that NumLock does not override, the kitty keyboard
// protocol with every key as an escape code (so the keypad's keys are told
// apart), its shifted form and the text it types; each only where the
// terminal has it.
std::string enter_sequence_for(const TerminalProfile& p) {
  std::string s;
  if (p.alternate_screen) s += "\x1b[?1049h";
  if (p.writer.utf8) s += "\x1b[?7l\x1b=";
  if (p.writer.cursor_visibility) s += "\x1b[?25l";
  if (p.xterm_modes) s += "\x1b[?1035l";
  if (p.kitty_keyboard) s += "\x1b[>29u";  // 1 + 4 + 8 + 16
  return s;
}

// Sent on every way out: each of the above undone, the terminal's colours
// and cursor style put back.
std::string leave_sequence_for(const TerminalProfile& p) {
  // An image cut short ends here (ST), and the kitty picture goes.
  std::string s = p.pictures == PictureOutput::cells ? "" : "\x1b\\";
  if (p.pictures == PictureOutput::kitty) s += kitty_delete(picture_id);
  s += "\x1b[0m";
  if (p.kitty_keyboard) s += "\x1b[<u";
  if (p.xterm_modes) s += "\x1b[?1035h";
  if (p.writer.utf8) s += "\x1b>\x1b[?7h";
  if (p.writer.cursor_shape) s += "\x1b[" + std::to_string(p.cursor_style) + " q";
  if (p.writer.cursor_visibility) s += "\x1b[?25h";
  if (p.writer.colors == ColorMode::palette || p.writer.graphics_palette)
    s += p.writer.palette == PaletteStyle::linux_console ? "\x1b]R" : "\x1b]104\x1b\\";
  if (p.alternate_screen) s += "\x1b[?1049l";
  return s;
}

// The wait for a terminal that answers neither.
constexpr int query_timeout_ms = 300;

std::uint64_t wall_ms() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

class TerminalHost final : public pc::Host {
 public:
  TerminalHost(const HostOptions& options, TermCaps caps, DecoderOptions decoder)
      : live_input_(options.live_input),
        requested_colors_(options.colors),
        requested_graphics_(options.graphics),
        utf8_(options.charset == Charset::utf8),
        caps_(std::move(caps)),
        decoder_(decoder),
        typeahead_(options.live_input) {}

  bool open(std::string* error) {
    TerminalProfile profile =
        choose_profile(caps_, colorterm(), {}, requested_colors_, utf8_, requested_graphics_);
    if (!tty_.open(leave_sequence_for(profile), error)) return false;
    answers_ = utf8_ ? ask() : TermAnswers{};
    profile =
        choose_profile(caps_, colorterm(), answers_, requested_colors_, utf8_, requested_graphics_);
    pictures_ = profile.pictures;
    tty_.set_restore(leave_sequence_for(profile));
    writer_ = ScreenWriter(profile.writer);
    alternate_screen_ = profile.alternate_screen;
    enter_sequence_ = enter_sequence_for(profile);
    send(enter_sequence_ + writer_.clear_sequence());
    after_clear();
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
      // A quit taken here or in an earlier look, not yet seen by the
      // program, does not wait for input.
      const bool quit_before = take_signals(machine) || machine.break_requested();
      read_keys(quit_before
                    ? 0
                    : input_timeout_ms(ms_left(sleep_until), too_small_, key_deadline_left_ms()));
      WaitTurn turn;
      turn.delivered = hand_on_keys(machine);
      turn.holding = too_small_;
      // A signal that came before or during the wait ends it, the hold too.
      turn.quit = tty_.take_quit() || quit_before;
      if (turn.quit) machine.request_break();
      turn.ctrl_c = std::any_of(keys_.begin(), keys_.end(), [](const Keystroke& k) {
        return k.kind == Keystroke::Kind::ctrl_break;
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
  // The terminal blinks by itself; a frame skipped for a busy terminal is
  // tried again at the next one.
  std::optional<std::uint64_t> next_present_frame(std::uint64_t frame) const override {
    if (skipped_) return frame + 1;
    return std::nullopt;
  }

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
    if (!utf8_) {
      // CP437 output: the final page, whole even after skipped frames, stays
      // where it is drawn.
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
    // Without an alternate screen the picture is on the normal one: it goes.
    if (!alternate_screen_) send("\x1b[2J\x1b[H");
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
  // With wrap on (CP437 output, for BBS terminals), the terminal's bottom
  // right cell scrolls the screen when written: it is left alone.
  void unwritten_cell() {
    if (!utf8_) writer_.set_unwritten_cell(tty_.columns(), tty_.rows());
  }

  // After clear_sequence(): CP437 output then skips the blank cells on black.
  void after_clear() {
    if (utf8_) {
      writer_.invalidate();
    } else {
      writer_.cleared();
    }
  }

  // Every byte for the terminal goes out here.
  void send(const std::string& bytes) { tty_.write_all(bytes); }

  // The signals that came since the last look: a quit is Ctrl+Break for the
  // program; after a stop or a resize the screen is set up and drawn afresh.
  // True when a quit came.
  bool take_signals(pc::Machine& machine) {
    const bool quit = tty_.take_quit();
    if (quit) machine.request_break();
    const bool continued = tty_.take_continue();
    if (continued) send(enter_sequence_);
    if (tty_.take_resize() || continued) {
      tty_.update_size();
      unwritten_cell();
      shown_.forget();
      send(writer_.clear_sequence());
      after_clear();
      draw(machine.vga());
    }
    return quit;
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

  // Hands the decoded keys on through the type-ahead (hosts/key_feed.h).
  // True when a key reached the keyboard.
  bool hand_on_keys(pc::Machine& machine) {
    for (const Keystroke& k : keys_) typeahead_.add(k);
    return feed_typeahead(machine);
  }

  bool feed_typeahead(pc::Machine& machine) { return typeahead_.feed(machine).any(); }

  void draw(const pc::Vga& vga) {
    // Nothing the screen shows has changed: nothing to build or send.
    if (!shown_.update(vga, frame_)) return;
    // A terminal still busy with earlier frames (a slow link) skips this
    // one; a later frame sends what changed since the last one it took.
    skipped_ = !tty_.writable();
    if (skipped_) {
      shown_.forget();
      return;
    }
    // One buffer for every frame's bytes: an image's worth is kept.
    std::string& out = frame_bytes_;
    out.clear();
    const bool text = vga.mode() == pc::VideoMode::text80x25;
    const int cols = tty_.columns(), rows = tty_.rows();
    if (text && (cols < 80 || rows < 25)) {
      if (!too_small_) {
        too_small_ = true;
        send(too_small_screen(writer_, cols, rows));
        writer_.invalidate();
      }
      return;
    }
    // Back from the message, or a switch between text and graphics: what
    // the terminal shows beyond the new picture goes.
    if (too_small_ || text == last_graphics_) {
      too_small_ = false;
      last_graphics_ = !text;
      if (pictures_ == PictureOutput::kitty) out += kitty_delete(picture_id);
      out += writer_.clear_sequence();
      after_clear();
      picture_shown_ = false;
    }
    if (text) {
      build_text_grid(vga, grid_);
      writer_.draw(grid_, 1, 1, out);
    } else if (pictures_ != PictureOutput::cells && draw_picture(vga, cols, rows, out)) {
    } else {
      build_graphics_grid(vga, cols, rows, grid_, writer_.indexed_graphics());
      writer_.draw(grid_, 1 + (cols - grid_.width) / 2, 1 + (rows - grid_.height) / 2, out);
    }
    if (!out.empty()) send(out);
  }

  // A terminal cell's size in pixels: as the terminal answered, or from
  // its window size; none when neither is known.
  bool cell_pixels(int cols, int rows, int& w, int& h) const {
    w = answers_.cell_width_px, h = answers_.cell_height_px;
    if (w > 0 && h > 0) return true;
    int aw = answers_.area_width_px, ah = answers_.area_height_px;
    if (aw <= 0 || ah <= 0) window_pixels(aw, ah);
    if (aw <= 0 || ah <= 0 || cols <= 0 || rows <= 0) return false;
    w = aw / cols, h = ah / rows;
    return w > 0 && h > 0;
  }

  // Mode 13h as an image: the whole picture when the palette changed (or
  // nothing was shown), else the rows that changed, from the top of their
  // cell row; false when the terminal's pixel size is not known.
  bool draw_picture(const pc::Vga& vga, int cols, int rows, std::string& out) {
    int cw = 0, ch = 0;
    if (!cell_pixels(cols, rows, cw, ch)) return false;
    // The last row stays free: an image that reached it would scroll.
    // Kitty scales the image itself (exactly 4:3); sixel is drawn dot for
    // dot (a whole multiple of 320 wide where one fits).
    const int area_w = cols * cw, area_h = std::max(1, rows - 1) * ch;
    const bool kitty = pictures_ == PictureOutput::kitty;
    const PictureSize size =
        kitty ? fit_scaled_picture(area_w, area_h) : fit_picture(area_w, area_h);
    const KittyPlacement where = kitty_placement(size, cw, ch);
    const int span_cols = where.columns, span_rows = where.rows;
    const int x0 = 1 + std::max(0, cols - span_cols) / 2;
    const int y0 = 1 + std::max(0, rows - 1 - span_rows) / 2;
    pc::frame_inputs(vga, 0, inputs_);
    pc::render_indices(inputs_, dots_);
    const std::array<std::uint32_t, 256> dac = pc::dac_colours(vga.dac());
    const bool whole = !picture_shown_ || dac != shown_dac_ || shown_size_.width != size.width ||
                       shown_size_.height != size.height;
    if (kitty) {
      if (!whole && dots_ == shown_dots_) return true;
      out += "\x1b[" + std::to_string(y0) + ";" + std::to_string(x0) + "H";
      kitty_.encode(dots_, dac, picture_id, where, out);
    } else {
      int first = 0, end = size.height;
      if (!whole) {
        // A picture row changed where the dots it shows did.
        const auto same = [&](int y) {
          const std::size_t at =
              static_cast<std::size_t>(picture_source_row(y, size.height)) * pc::index_width;
          return std::equal(&dots_[at], &dots_[at] + pc::index_width, &shown_dots_[at]);
        };
        while (first < end && same(first)) ++first;
        while (end > first && same(end - 1)) --end;
        if (first == end) return true;
        first -= first % ch;  // from the top of its cell row
      }
      out += "\x1b[" + std::to_string(y0 + first / ch) + ";" + std::to_string(x0) + "H";
      sixel_.encode(dots_, size, first, end, dac, out);
    }
    picture_shown_ = true;
    shown_dots_.swap(dots_);
    shown_dac_ = dac;
    shown_size_ = size;
    return true;
  }

  // The answers to the start's queries.  Keys typed meanwhile go to the
  // type-ahead as the decoder makes them out.
  TermAnswers ask() {
    send(start_queries(caps_, requested_graphics_, in_multiplexer(caps_, env("TMUX"), env("STY"))));
    ReplyScanner scanner;
    const std::uint64_t until = wall_ms() + query_timeout_ms;
    while (!scanner.attributes_seen()) {
      const std::uint64_t now = wall_ms();
      if (now >= until) break;
      scanner.feed(tty_.wait_input(static_cast<int>(until - now)));
    }
    scanner.flush();
    const std::string typed = scanner.take_other();
    if (!typed.empty()) {
      decoder_.feed(typed, wall_ms(), keys_);
      for (const Keystroke& k : keys_) typeahead_.add(k);
      keys_.clear();
    }
    TermAnswers answers;
    scanner.fill(answers);
    return answers;
  }

  static std::string_view env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
  }
  static std::string_view colorterm() { return env("COLORTERM"); }

  bool live_input_;
  TerminalColors requested_colors_;
  TerminalGraphics requested_graphics_;
  TermAnswers answers_;
  PictureOutput pictures_ = PictureOutput::cells;
  // The picture as last sent as an image.
  pc::FrameInputs inputs_;
  std::vector<std::uint8_t> dots_, shown_dots_;
  bool picture_shown_ = false;
  std::string frame_bytes_;
  SixelEncoder sixel_;
  KittyEncoder kitty_;
  std::array<std::uint32_t, 256> shown_dac_{};
  PictureSize shown_size_;
  bool utf8_;
  TermCaps caps_;
  bool alternate_screen_ = true;
  std::string enter_sequence_;
  std::unique_ptr<audio::SoundDevice> audio_;
  bool audio_probed_ = false;
  Tty tty_;
  ScreenWriter writer_;
  KeyDecoder decoder_;
  Grid grid_;
  ShownState shown_;
  bool skipped_ = false;  // the last frame was not sent
  std::uint64_t frame_ = 0;
  std::vector<Keystroke> keys_;
  KeyFeed typeahead_;
  bool too_small_ = false;
  bool last_graphics_ = false;
};

}  // namespace

std::string terminal_refusal() {
  return refusal(read_terminfo(std::getenv("TERM")));
}

std::unique_ptr<pc::Host> make_terminal_host(const HostOptions& options, std::string* error) {
  TermCaps caps = read_terminfo(std::getenv("TERM"));
  if (std::string why = refusal(caps); !why.empty()) {
    if (error) *error = why;
    return nullptr;
  }
  DecoderOptions decoder;
  decoder.utf8 = options.charset == Charset::utf8;
  decoder.linux_console = caps.name == "linux" || caps.linux_palette;
  auto host = std::make_unique<TerminalHost>(options, std::move(caps), decoder);
  if (!host->open(error)) return nullptr;
  return host;
}

}  // namespace hosts
