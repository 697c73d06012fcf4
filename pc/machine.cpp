// The emulated PC: ports, BIOS calls and every wait.
//
// Program time is a count of microseconds.  Between waits the programs take
// no time, except that each access of a DAC port (0x3C7, 0x3C8, 0x3C9) costs
// dac_port_us, as on an ISA VGA, and each read of the input status register
// (0x3DA) costs 1 us so that a loop polling the retrace bit still sees the
// display move on.  Waits move the clock to their deadline: a virtual clock
// jumps there, a real clock sleeps through the host until the wall clock
// catches up with program time.
//
// A wait that crosses a frame boundary shows the host the screen as the wait
// found it.  A run of port writes that crosses one (a fade that never
// pauses) shows it as soon as the DAC holds a whole palette again, so a
// half-written palette is never shown and the fade's steps still are.
#include "pc/machine.h"

#include <algorithm>
#include <limits>

#include "pc/exit_codes.h"

namespace pc {
namespace {

constexpr std::uint64_t status_read_us = 1;

// Key tests in a row with no time passing before the machine lets a frame
// pass, so that a loop that only tests for a key cannot hang the run.
constexpr int key_tests_before_frame = 1000;

// How far the wall clock may run ahead of program time on a real clock
// before the machine gives up catching up (the host stalled, the process was
// stopped) and starts counting afresh.
constexpr auto max_wall_lag = std::chrono::milliseconds(100);

constexpr std::uint64_t never = std::numeric_limits<std::uint64_t>::max();

// The longest sleep of a wait on a real clock in one step, for a wait with
// no deadline and no frame the host wants.
constexpr std::uint64_t max_sleep_us = 1'000'000;

bool is_dac_port(std::uint16_t port) {
  return port == port::dac_read_index || port == port::dac_write_index || port == port::dac_data;
}

}  // namespace

Machine::Machine(Host& host, ClockKind clock_kind)
    : host_(host),
      clock_(clock_kind),
      console_(*this),
      dos_(*this),
      wall_origin_(Host::WallTime::clock::now()) {
  keyboard_.set_arrivals([this] { poll_input(); });
}

// --- ports ---

void Machine::out8(std::uint16_t port, std::uint8_t value) {
  vga_.out8(port, value);
  if (port == port::dac_write_index) {
    dac_components_written_ = 0;
  } else if (port == port::dac_data) {
    ++dac_components_written_;
  }
  dac_whole_ = dac_components_written_ % 768 == 0;
  if (is_dac_port(port)) charge_us(dac_port_us);
}

void Machine::out16(std::uint16_t port, std::uint16_t value) {
  out8(port, static_cast<std::uint8_t>(value));
  out8(static_cast<std::uint16_t>(port + 1), static_cast<std::uint8_t>(value >> 8));
}

std::uint8_t Machine::in8(std::uint16_t port) {
  if (port == port::input_status) {
    vga_.set_retrace(clock_.in_retrace());
    std::uint8_t v = vga_.in8(port);
    std::uint64_t next = clock_.now_us() + status_read_us;
    if (Clock::frame_at(next) != clock_.frame()) {
      pass_time(next, false);  // a polling loop reaches a new frame: show it
    } else {
      charge_us(status_read_us);
    }
    return v;
  }
  std::uint8_t v = vga_.in8(port);
  if (is_dac_port(port)) charge_us(dac_port_us);
  return v;
}

// --- BIOS ---

void Machine::bios_set_mode(std::uint8_t mode) {
  vga_.set_mode(mode);
}

void Machine::bios_set_cursor_type(std::uint8_t ch, std::uint8_t cl) {
  vga_.set_cursor_type(ch, cl);
}

void Machine::bios_set_dac_block(int first, int count, const std::uint8_t* rgb) {
  vga_.set_dac_block(first, count, rgb);
  dac_components_written_ = 0;
  dac_whole_ = true;
  charge_us(static_cast<std::uint64_t>(std::max(count, 0)) * 3 * dac_port_us);
}

void Machine::bios_read_dac_block(int first, int count, std::uint8_t* rgb) {
  vga_.read_dac_block(first, count, rgb);
  charge_us(static_cast<std::uint64_t>(std::max(count, 0)) * 3 * dac_port_us);
}

bool Machine::bios_key_available() {
  if (++key_tests_without_time_ >= key_tests_before_frame) {
    // Time passes as for a program that keeps polling: to the next frame, or
    // sooner when a scripted key falls due.
    key_tests_without_time_ = 0;
    std::uint64_t until = Clock::frame_start_us(clock_.frame() + 1);
    if (script_) {
      if (auto due = script_->next_due_us(); due && *due > clock_.now_us())
        until = std::min(until, *due);
    }
    pass_time(until, false);
  }
  check_quit();
  poll_input();
  if (keyboard_.available()) return true;
  if (input_ended()) end_of_input();
  return false;
}

Keystroke Machine::bios_read_key() {
  wait_for_key();
  Keystroke k = *keyboard_.take();
  key_taken();
  return k;
}

// --- waits ---

void Machine::wait_retrace() {
  // Frame n's retrace runs from frame_start_us(n) for retrace_us.  Whether a
  // retrace runs now or not, the next one to begin is that of the next frame.
  pass_time(Clock::frame_start_us(clock_.frame() + 1), false);
}

void Machine::delay_ms(std::uint32_t ms) {
  pass_time(clock_.now_us() + std::uint64_t{ms} * 1000, false);
}

void Machine::wait_for_key() {
  pass_time(never, true);
}

void Machine::charge_us(std::uint64_t us) {
  advance_to(clock_.now_us() + us);
  present_after_charge();
}

void Machine::present_after_charge() {
  if (!dac_whole_ || clock_.frame() == last_presented_frame_) return;
  if (clock_.kind() == ClockKind::real) {
    host_.pump(*this, wall_origin_ + std::chrono::microseconds(clock_.now_us()), false);
  }
  present_if_due();
}

// --- run control ---

void Machine::set_key_script(std::vector<ScriptKey> keys) {
  script_ = std::make_unique<KeyScriptPlayer>(std::move(keys));
  script_->taken(clock_.now_us());  // the first key's wait counts from now
}

void Machine::remove_time_observer(TimeObserver* o) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), o), observers_.end());
}

void Machine::run_exit_guards() {
  auto guards = std::move(exit_guards_);
  exit_guards_.clear();
  for (auto it = guards.rbegin(); it != guards.rend(); ++it) {
    try {
      (*it)();
    } catch (...) {
      // Every guard runs, whatever one of them does.
    }
  }
}

// --- the clock ---

void Machine::pass_time(std::uint64_t deadline_us, bool until_key) {
  check_quit();
  // On a real clock, a frame not shown yet (the first one, or one begun
  // during work that left the palette half loaded) goes up as the wait
  // begins, not a frame later: the screen holds what it will hold until the
  // program runs again.  Not presented (this frame went up already), the
  // host may not have the screen as the program left it.
  const bool real = clock_.kind() == ClockKind::real;
  screen_current_ = real && present_if_due();
  for (;;) {
    poll_input();
    std::uint64_t now = clock_.now_us();
    if (until_key) {
      if (keyboard_.available()) break;
      if (input_ended()) end_of_input();
    } else if (now >= deadline_us) {
      break;
    }
    std::uint64_t target = until_key ? never : deadline_us;
    if (script_) {
      if (auto due = script_->next_due_us()) target = std::min(target, std::max(*due, now));
    }
    // On a real clock: to the next frame the host wants presented (the
    // screen stays as it is while the program waits, so the frames between
    // would show the same), and the next frame at all while the host may
    // not have the screen as it is now.  On a virtual clock with live input,
    // frame by frame, as the person on the other side sees it.
    // A frame wanted within the frame in which the sleep ends anyway is
    // not woken for: it goes up at the sleep's end (as the next wait begins
    // when this one ends there, with what the program draws meanwhile).
    if (real) {
      std::optional<std::uint64_t> next = clock_.frame() + 1;
      if (screen_current_) next = host_.next_present_frame(last_presented_frame_);
      if (next) {
        const std::uint64_t wanted = std::max(*next, clock_.frame() + 1);
        if (target >= Clock::frame_start_us(wanted + 1)) target = Clock::frame_start_us(wanted);
      } else {
        target = std::min(target, now + max_sleep_us);
      }
    } else if (host_.has_live_input()) {
      target = std::min(target, Clock::frame_start_us(clock_.frame() + 1));
    }
    if (target == never) end_of_input();  // nothing can ever arrive
    step_to(target, until_key);
    if (wait_over(deadline_us, until_key)) break;
    if (real ? frame_wanted() : host_.has_live_input()) present_if_due();
    check_quit();
  }
  // On a real clock the frame the wait ends in goes up as the next wait
  // begins (or as time is charged), with what the program draws meanwhile:
  // the frame and the program's next change are one present, one wake.
  check_quit();
  if (!real) present_if_due();
}

bool Machine::wait_over(std::uint64_t deadline_us, bool until_key) {
  if (!until_key) return clock_.now_us() >= deadline_us;
  poll_input();
  return keyboard_.available();
}

bool Machine::frame_wanted() const {
  if (!screen_current_) return true;
  const std::optional<std::uint64_t> next = host_.next_present_frame(last_presented_frame_);
  return next && *next <= clock_.frame();
}

void Machine::step_to(std::uint64_t target_us, bool wake_on_input) {
  using namespace std::chrono;
  auto wall_now = Host::WallTime::clock::now();
  if (clock_.kind() == ClockKind::virtual_time) {
    if (wake_on_input && host_.has_live_input()) {
      // Waiting for a person on a virtual clock: one frame of their time per
      // frame of program time, so an idle wait neither spins nor races.
      host_.pump(*this, wall_now + microseconds(target_us - clock_.now_us()), true);
    }
    advance_to(target_us);
    return;
  }
  auto program_wall = wall_origin_ + microseconds(clock_.now_us());
  if (wall_now - program_wall > max_wall_lag) {
    wall_origin_ = wall_now - microseconds(clock_.now_us());  // re-base after a stall
  }
  host_.pump(*this, wall_origin_ + microseconds(target_us), wake_on_input);
  auto reached = duration_cast<microseconds>(Host::WallTime::clock::now() - wall_origin_).count();
  std::uint64_t to = std::clamp<std::uint64_t>(
      static_cast<std::uint64_t>(std::max<std::int64_t>(reached, 0)), clock_.now_us(), target_us);
  advance_to(to);
}

void Machine::advance_to(std::uint64_t t_us) {
  std::uint64_t from = clock_.now_us();
  if (t_us <= from) return;
  for (TimeObserver* o : observers_) o->time_passing(*this, from, t_us);
  if (audio_out_) audio_out_->time_passed(from, t_us);
  clock_.set_now_us(t_us);
  key_tests_without_time_ = 0;
}

bool Machine::present_if_due() {
  std::uint64_t f = clock_.frame();
  if (f == last_presented_frame_) return false;
  last_presented_frame_ = f;
  host_.present(*this, f);
  screen_current_ = true;
  return true;
}

// --- input ---

void Machine::poll_input() {
  host_.pump(*this, std::nullopt, false);
  if (!script_) return;
  while (!keyboard_.available() && script_->feed(keyboard_, clock_.now_us())) {
  }
}

void Machine::key_taken() {
  if (script_) script_->taken(clock_.now_us());
}

bool Machine::input_ended() const {
  if (keyboard_.available()) return false;
  return script_ ? script_->exhausted() : !host_.has_live_input();
}

void Machine::end_of_input() {
  exit_reason = script_ ? "key script ended" : "no keyboard input (give a key script with --keys)";
  exit(exit_code::ctrl_break);
}

void Machine::check_quit() {
  if (!quit_requested_) return;
  quit_requested_ = false;
  exit(exit_code::ctrl_break);
}

}  // namespace pc
