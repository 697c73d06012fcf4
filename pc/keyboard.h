// The keyboard controller and the BIOS keystroke queue.
//
// Hardware modelled: the keyboard sends set-1 scan codes (make code, release
// = make | 0x80, extended keys prefixed by 0xE0) to port 0x60 and raises
// IRQ 1.  The BIOS handler tracks the shift state, turns make codes into
// keystrokes (character, scan code) and queues up to 15 of them.  A program
// may hook the interrupt: the filter sees every byte first and decides
// whether the BIOS handler gets it.  Ctrl+Break sets the break flag that the
// console library notices.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

namespace pc {

struct Keystroke {
  std::uint8_t ascii = 0;  // 0 for extended keys (arrows, Alt+letter, ...)
  std::uint8_t scan = 0;
};

// The US-layout key (set-1 make code) that types `ascii` (with Shift or Ctrl
// where needed: 1 is Ctrl+A), or 0 when no key does (CP437 characters above
// 127, 0, 28..31).
std::uint8_t scan_code_for_char(std::uint8_t ascii);

class Keyboard {
 public:
  static constexpr std::size_t queue_capacity = 15;

  // --- what hosts and the key script feed in ---
  // A key pressed and released that produced `ascii` (CP437, 0 for none) with
  // the given scan code; `extended` for keys behind the 0xE0 prefix.  The
  // bytes pass the filter; a make byte that reaches the BIOS queues
  // (ascii, scan), or for extended keys (0, scan).
  void type(std::uint8_t scan, std::uint8_t ascii, bool extended = false);
  // A raw scan-code byte; the BIOS translates make codes with a US layout and
  // its own shift state.
  void scan_byte(std::uint8_t byte);
  // Ctrl+Break: the bytes 0xE0 0x46 0xE0 0xC6 through the filter; when they
  // reach the BIOS it sets the break flag and leaves one null keystroke
  // (0, 0) as the only entry of its queue.
  void ctrl_break();

  // Brings in the input that has arrived by the current program time (the
  // machine sets it: host input and due script keys).  The keyboard calls it
  // before its routing changes, so that each byte meets the routing in force
  // when it arrived, even when the program has not waited since.
  void set_arrivals(std::function<void()> take_in) { take_in_ = std::move(take_in); }

  // --- the intro's interrupt hook ---
  // Returns true when the byte goes on to the BIOS handler.
  using Filter = std::function<bool(std::uint8_t byte)>;
  void set_filter(Filter filter) {
    take_in_arrivals();
    filter_ = std::move(filter);
  }
  void clear_filter() {
    take_in_arrivals();
    filter_ = nullptr;
  }

  // --- BIOS interrupt 16h ---
  bool available() const { return !queue_.empty(); }
  std::optional<Keystroke> peek() const;
  std::optional<Keystroke> take();
  std::size_t queued() const { return queue_.size(); }

  bool break_pending() const { return break_flag_; }
  void clear_break() { break_flag_ = false; }

 private:
  void bios_byte(std::uint8_t byte, std::optional<std::uint8_t> ascii);
  void take_in_arrivals() {
    if (take_in_) take_in_();
  }
  std::function<void()> take_in_;
  Filter filter_;
  std::deque<Keystroke> queue_;
  bool break_flag_ = false;
  bool extended_prefix_ = false;
  bool shift_ = false, ctrl_ = false, alt_ = false;
};

}  // namespace pc
