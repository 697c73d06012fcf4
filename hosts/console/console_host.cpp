// The terminal host on a console of cells (the Windows console): the text
// page maps cell for cell onto the console's cells, only the changed
// rectangles written; the picture of mode 13h as half-block cells in the
// nearest of the 16 colours, or in 24-bit colour through escape sequences
// where the console takes them (asked at the start; --colors=16 keeps the
// cells).  Keys come as the console's key events; Ctrl+C and Ctrl+Break
// are the console's break event, which the signal catch takes.  On a
// normal end the final page stays on the console with the cursor where the
// program left it, as DOS left it; on every way out the console's modes,
// code page, colours and cursor are put back.
//
// The same host takes a door's caller at the console the door was started
// in (a local caller), under the door's rules (hosts/door/door_session.h):
// the caller's minutes and idle time with their notices on the bottom row,
// the console closing as the caller gone, the run's line in door.log.
#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hosts/ansi/screen_model.h"
#include "hosts/ansi/screen_writer.h"
#include "hosts/ansi/wait_steps.h"
#include "hosts/audio/sound_device.h"
#include "hosts/console/console_cells.h"
#include "hosts/console/console_keys.h"
#include "hosts/door/console_line.h"
#include "hosts/door/door_session.h"
#include "hosts/factory.h"
#include "hosts/key_feed.h"
#include "hosts/shown_state.h"
#include "hosts/terminal/remote_login.h"
#include "hosts/terminal/too_small.h"
#include "pc/machine.h"
#include "pc/renderer.h"
#include "platform/console_device.h"
#include "platform/signals.h"
#include "platform/terminal_device.h"

namespace hosts {

namespace {

using namespace hosts::console;
using platform::ConsoleCell;

// Light grey on black: the blank the console is cleared to.
constexpr std::uint8_t blank_attribute = 0x07;
// While the console is too small, how often its size is looked at (a
// window's resize need not come as an event).
constexpr std::int64_t size_look_ms = 250;

class ConsoleHost final : public pc::Host {
 public:
  // `door`: the rules of a door's caller at this console (none: no door).
  ConsoleHost(const HostOptions& options, std::unique_ptr<door::DoorSession> door)
      : live_input_(options.live_input),
        ask_virtual_terminal_(options.colors == TerminalColors::automatic ||
                              options.colors == TerminalColors::truecolor),
        typeahead_(options.live_input),
        door_(std::move(door)) {}

  bool open(std::string* error) {
    // The catch goes in before the console is changed, so that no event
    // can end the process between the two and leave the console raw.
    platform::SignalPolicy policy;
    policy.hangup_apart = door_ != nullptr;  // the console closed: the door's caller gone
    policy.restore = &platform::ConsoleDevice::restore;
    signals_.start(policy, nullptr);  // without a wake, a wait still ends at its deadline
    if (!device_.open(ask_virtual_terminal_, error)) {
      signals_.stop();
      return false;
    }
    ansi::WriterOptions writer;
    writer.colors = ansi::ColorMode::truecolor;
    writer.cursor_visibility = false;
    writer.cursor_shape = false;
    writer_ = ansi::ScreenWriter(writer);
    device_.update_size();
    start_afresh();
    start_ = std::chrono::steady_clock::now();
    return true;
  }

  void present(const pc::Machine& machine, std::uint64_t frame) override {
    frame_ = frame;
    draw(machine.vga());
  }

  // Each turn: the events, a wait for input, the keys handed on as the
  // keyboard has room, then the decision to wait on or go back.
  void pump(pc::Machine& machine, std::optional<WallTime> sleep_until,
            bool wake_on_input) override {
    for (;;) {
      if (door_ended(machine)) return;
      if (typeahead_.feed(machine).any() && wake_on_input) return;
      const bool quit_before = take_events(machine) || machine.break_requested();
      const int timeout_ms =
          quit_before ? 0
                      : ansi::input_timeout_ms(ms_left(sleep_until), too_small_, next_look_ms());
      const platform::ConsoleInput input =
          device_.wait_input(&signals_.wake(), platform::after_ms(timeout_ms));
      if (input.resized) resized_ = true;
      keys_.clear();
      for (const platform::ConsoleKeyEvent& k : input.keys) keystrokes_of(k, keys_);
      if (door_ && !keys_.empty()) door_->key_came(run_ms());
      for (const Keystroke& k : keys_) typeahead_.add(k);
      if (door_ended(machine)) return;
      ansi::WaitTurn turn;
      turn.delivered = typeahead_.feed(machine).any();
      turn.holding = too_small_;
      turn.quit = signals_.take(platform::SignalEvent::end) || quit_before;
      if (turn.quit) machine.request_break();
      turn.wake_on_input = wake_on_input;
      turn.deadline_passed = !sleep_until || std::chrono::steady_clock::now() >= *sleep_until;
      switch (ansi::after_turn(turn)) {
        case ansi::WaitNext::go_on:
          continue;
        case ansi::WaitNext::end_hold:
          machine.request_break();
          return;
        case ansi::WaitNext::back_to_program:
          return;
      }
    }
  }

  bool has_live_input() const override { return live_input_; }

  // The console blinks its cursor itself; the blinking characters are
  // drawn at each of their phases.
  std::optional<std::uint64_t> next_present_frame(std::uint64_t frame) const override {
    if (!shown_.valid() || !shown_.inputs().any_cell_blinks) return std::nullopt;
    pc::FrameInputs cells_only = shown_.inputs();
    cells_only.cursor_visible = false;
    return pc::next_change_frame(cells_only, frame);
  }

  pc::AudioOut* audio() override {
    if (!audio_probed_) {
      audio_probed_ = true;
      audio::SoundDeviceOptions options;
      options.host_keeps_signals = true;
      if (!terminal::over_ssh()) audio_ = audio::open_sound_device(options);
    }
    return audio_ && audio_->available() ? audio_.get() : nullptr;
  }

  void finish(pc::Machine& machine, int exit_code) override {
    if (audio_) audio_->stop();
    const pc::Vga& vga = machine.vga();
    if (vga.mode() == pc::VideoMode::text80x25 && !too_small_) {
      // The final page, whole and in the blink's on phase, stays (with a
      // door's last notice).
      text_cells(vga, true, cells_);
      add_notice(cells_);
      write_changes(cells_, shown_cells_, 80, 0, 0);
      device_.set_cursor(std::clamp(vga.cursor_column(), 0, 79),
                         std::clamp(vga.cursor_row(), 0, 24), true, 25);
    } else {
      if (device_.virtual_terminal()) device_.write_text("\x1b[0m");
      device_.clear(blank_attribute);
      device_.set_cursor(0, 0, true, 25);
    }
    device_.close();
    signals_.stop();
    if (door_) door_->write_log(machine, exit_code, "on the console", typeahead_.dropped());
  }

 private:
  std::uint64_t run_ms() const {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now() - start_)
                                          .count());
  }

  // Whether the door's run ends: the console closed (the caller gone) or
  // the caller's time up; a warning that comes or goes is drawn.  A
  // Ctrl+C is the caller's Ctrl+Break, as on a caller's line.
  bool door_ended(pc::Machine& machine) {
    if (!door_) return false;
    if (!door_->ending()) {
      door_->look(run_ms(), signals_.take(platform::SignalEvent::hangup), false);
      if (door_->take_notice_changed()) {
        shown_.forget();
        draw(machine.vga());
      }
    }
    if (!door_->ending()) return false;
    machine.request_break();
    return true;
  }

  // The next look that no input brings: at the console's size while it is
  // too small, at the next change of a door caller's time.
  std::optional<std::int64_t> next_look_ms() const {
    std::optional<std::int64_t> ms;
    if (too_small_) ms = size_look_ms;
    if (door_) {
      if (const std::uint64_t next = door_->next_change_ms(run_ms())) {
        const auto next_ms = static_cast<std::int64_t>(std::min<std::uint64_t>(next, 60'000));
        ms = ms ? std::min(*ms, next_ms) : next_ms;
      }
    }
    return ms;
  }

  // A door's notice across the bottom row of the page.
  void add_notice(std::vector<ConsoleCell>& page) const {
    if (!door_) return;
    const std::string_view text = door_->notice();
    const int start = door::notice_column(80, text.size());
    for (std::size_t i = 0; i < text.size() && start + static_cast<int>(i) < 80; ++i)
      page[24 * 80 + start + i] = ConsoleCell{
          static_cast<char16_t>(static_cast<unsigned char>(text[i])), door::notice_attribute};
  }

  // After a clear of the whole console: nothing of what was shown is kept.
  void start_afresh() {
    device_.clear(blank_attribute);
    device_.set_cursor(0, 0, false, 25);
    cursor_ = {};
    shown_cells_.clear();
    shown_picture_.clear();
    writer_.cleared();
  }

  void redraw(const pc::Vga& vga) {
    shown_.forget();
    too_small_ = false;
    start_afresh();
    draw(vga);
  }

  // An end event that came since the last look is Ctrl+Break for the
  // program; after a resize or a scroll of the window the console is
  // drawn afresh.  True when an end event came.
  bool take_events(pc::Machine& machine) {
    const bool quit = signals_.take(platform::SignalEvent::end);
    if (quit) machine.request_break();
    if (device_.update_size() || std::exchange(resized_, false)) redraw(machine.vga());
    return quit;
  }

  static std::optional<std::int64_t> ms_left(std::optional<WallTime> t) {
    if (!t) return std::nullopt;
    return std::chrono::ceil<std::chrono::milliseconds>(*t - std::chrono::steady_clock::now())
        .count();
  }

  void draw(const pc::Vga& vga) {
    if (!shown_.update(vga, frame_)) return;
    const bool text = vga.mode() == pc::VideoMode::text80x25;
    const int cols = device_.columns(), rows = device_.rows();
    if (text && (cols < 80 || rows < 25)) {
      if (!too_small_) {
        too_small_ = true;
        start_afresh();
        show_message(terminal::too_small_lines(cols, rows), cols);
      }
      return;
    }
    if (too_small_ || text == last_graphics_) {
      too_small_ = false;
      last_graphics_ = !text;
      start_afresh();
    }
    if (text) {
      text_cells(vga, shown_.inputs().blink_phase_on, cells_);
      add_notice(cells_);
      write_changes(cells_, shown_cells_, 80, 0, 0);
      place_cursor(vga);
      return;
    }
    ansi::build_graphics_grid(vga, cols, rows, grid_);
    const int x0 = (cols - grid_.width) / 2, y0 = (rows - grid_.height) / 2;
    if (device_.virtual_terminal()) {
      frame_bytes_.clear();
      writer_.draw(grid_, 1 + x0, 1 + y0, frame_bytes_);
      device_.write_text(frame_bytes_);
    } else {
      picture_cells(grid_, cells_);
      write_changes(cells_, shown_picture_, grid_.width, x0, y0);
    }
  }

  // Writes the rectangles in which `now` differs from `shown` (a grid
  // `width` wide placed at `x0`, `y0`); `shown` becomes `now`.
  void write_changes(const std::vector<ConsoleCell>& now, std::vector<ConsoleCell>& shown,
                     int width, int x0, int y0) {
    for (const CellRect& r : changed_rects(shown, now, width)) {
      rect_.resize(static_cast<std::size_t>(r.width) * r.height);
      for (int y = 0; y < r.height; ++y) {
        const auto from = now.begin() + static_cast<std::ptrdiff_t>((r.y + y) * width + r.x);
        std::copy(from, from + r.width, rect_.begin() + static_cast<std::ptrdiff_t>(y * r.width));
      }
      device_.write_cells(rect_.data(), r.width, r.height, x0 + r.x, y0 + r.y);
    }
    shown = now;
  }

  void place_cursor(const pc::Vga& vga) {
    const Cursor c{vga.cursor_visible(), std::clamp(vga.cursor_column(), 0, 79),
                   std::clamp(vga.cursor_row(), 0, 24),
                   cursor_percent(vga.cursor_start_line(), vga.cursor_end_line())};
    if (c == cursor_) return;
    cursor_ = c;
    device_.set_cursor(c.column, c.row, c.visible, c.percent);
  }

  void show_message(const std::vector<std::string>& lines, int cols) {
    std::vector<ConsoleCell> row;
    for (std::size_t y = 0; y < lines.size(); ++y) {
      row.assign(static_cast<std::size_t>(std::max(cols, 1)), ConsoleCell{u' ', blank_attribute});
      for (std::size_t x = 0; x < lines[y].size() && x < row.size(); ++x)
        row[x].ch = static_cast<char16_t>(static_cast<unsigned char>(lines[y][x]));
      device_.write_cells(row.data(), static_cast<int>(row.size()), 1, 0, static_cast<int>(y));
    }
  }

  struct Cursor {
    bool visible = false;
    int column = -1, row = -1, percent = 0;
    friend bool operator==(const Cursor&, const Cursor&) = default;
  };

  bool live_input_;
  bool ask_virtual_terminal_;
  platform::SignalCatch signals_;  // before the device: stopped after it is put back
  platform::ConsoleDevice device_;
  ansi::ScreenWriter writer_;
  ansi::Grid grid_;
  std::string frame_bytes_;
  ShownState shown_;
  std::uint64_t frame_ = 0;
  std::vector<ConsoleCell> cells_, shown_cells_, shown_picture_, rect_;
  Cursor cursor_;
  std::vector<Keystroke> keys_;
  KeyFeed typeahead_;
  std::unique_ptr<audio::SoundDevice> audio_;
  bool audio_probed_ = false;
  bool too_small_ = false;
  bool last_graphics_ = false;
  bool resized_ = false;
  std::unique_ptr<door::DoorSession> door_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace

std::string terminal_refusal() {
  return "";
}

std::unique_ptr<pc::Host> make_terminal_host(const HostOptions& options, std::string* error) {
  if (!platform::on_terminal()) {
    if (error) *error = "the terminal host needs a console on standard input and output";
    return nullptr;
  }
  auto host = std::make_unique<ConsoleHost>(options, nullptr);
  if (!host->open(error)) return nullptr;
  return host;
}

std::unique_ptr<pc::Host> door::make_console_line_host(const HostOptions& options,
                                                       std::string* error) {
  auto host =
      std::make_unique<ConsoleHost>(options, std::make_unique<door::DoorSession>(options.door));
  if (!host->open(error)) return nullptr;
  return host;
}

}  // namespace hosts
