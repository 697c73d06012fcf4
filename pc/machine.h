// The emulated PC: the one object a program gets.  It owns the VGA, the
// keyboard, the clock, the console and DOS, and the host they run on.
//
// Every wait goes through the machine: it moves the clock (jumping on a
// virtual clock, sleeping through the host on a real one), presents a frame
// to the host when one falls due, feeds the key script and
// the host's input into the keyboard, and notices the end of a key script.
// On a real clock a wait sleeps until the earliest of its deadline, the next
// scripted key, input, and the next frame the host wants presented (the
// screen holds still while the program waits: a host asks only for the
// frames at which what it shows changes by itself, such as a blink phase).
// On a virtual clock whose host has live input a wait goes frame by frame,
// so that the host sees every frame and its input reaches the keyboard as
// it comes.
// Input is also taken in, without waiting, whenever the keyboard's routing
// changes (a hook put in or taken out), so a key that arrived before the
// change meets the routing of its time even when the program did not wait
// in between.  Port accesses of the DAC cost dac_port_us of program time
// each, as on an ISA VGA.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pc/clock.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/host.h"
#include "pc/keyboard.h"
#include "pc/keyscript.h"
#include "pc/vga.h"

namespace pc {

// Told as program time passes (snapshots at a time, recordings).
class TimeObserver {
 public:
  virtual ~TimeObserver() = default;
  // Program time is about to move from `from_us` to `to_us`; the machine's
  // state is what it will be all through that span.
  virtual void time_passing(const class Machine& machine, std::uint64_t from_us,
                            std::uint64_t to_us) = 0;
};

class Machine {
 public:
  static constexpr std::uint64_t dac_port_us = 1;

  Machine(Host& host, ClockKind clock_kind);
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Vga& vga() { return vga_; }
  const Vga& vga() const { return vga_; }
  Keyboard& keyboard() { return keyboard_; }
  const Keyboard& keyboard() const { return keyboard_; }
  const Clock& clock() const { return clock_; }
  Console& console() { return console_; }
  Dos& dos() { return dos_; }
  Host& host() { return host_; }

  // Where sound goes: the host's output, a recording, or none.
  void set_audio_out(AudioOut* out) { audio_out_ = out; }
  AudioOut* audio_out() const { return audio_out_; }

  // --- ports ---
  void out8(std::uint16_t port, std::uint8_t value);
  void out16(std::uint16_t port, std::uint16_t value);  // low byte to port, high to port + 1
  std::uint8_t in8(std::uint16_t port);

  // --- BIOS ---
  void bios_set_mode(std::uint8_t mode);
  void bios_set_cursor_type(std::uint8_t ch, std::uint8_t cl);
  void bios_set_dac_block(int first, int count, const std::uint8_t* rgb);
  void bios_read_dac_block(int first, int count, std::uint8_t* rgb);
  // Interrupt 16h function 01h: takes no time, but a long run of tests with
  // no time passing lets one frame pass.  Ends the run like wait_for_key
  // when no key is queued and none can come.
  bool bios_key_available();
  Keystroke bios_read_key();  // interrupt 16h function 00h (waits)

  // --- waits ---
  // Lets a running retrace pass, then returns at the start of the next one.
  void wait_retrace();
  void delay_ms(std::uint32_t ms);
  // Waits until a keystroke is queued.  Ends the run (exit code 255) when no
  // key can come any more: the key script is used up, or a run has neither
  // a script nor live input.
  void wait_for_key();
  // Program time spent by the hardware (port costs).  Not a wait: it shows
  // no frame, so a palette load is never shown half-written.
  void charge_us(std::uint64_t us);

  // --- run control ---
  void set_key_script(std::vector<ScriptKey> keys);
  bool scripted() const { return script_ != nullptr; }
  // The host asks the program to end as Ctrl+Break would (window closed,
  // SIGTERM): the next wait or key test ends the run with exit code 255.
  void request_break() { quit_requested_ = true; }
  // Whether such a request waits for the next check.
  bool break_requested() const { return quit_requested_; }
  void add_time_observer(TimeObserver* o) { observers_.push_back(o); }
  void remove_time_observer(TimeObserver* o);
  // Guards that must run on every way out (music stop, ...), last added first;
  // run_exit_guards runs each once, all of them whatever one does.
  void at_exit(std::function<void()> guard) { exit_guards_.push_back(std::move(guard)); }
  void run_exit_guards();

  [[noreturn]] void exit(int code) { throw ProgramExit{code}; }

  std::string program_name = "pc";
  // Why the run ended, for standard error, when the machine or DOS ended it
  // ("key script ended", a run-time error report); empty otherwise.
  std::string exit_reason;
  // Further lines for standard error after it (a file left unfinished).
  std::vector<std::string> notes;

 private:
  friend class Console;
  // Moves program time to `deadline_us`, or until a key is queued when `until_key`.
  void pass_time(std::uint64_t deadline_us, bool until_key);
  // One step of a wait: jumps (virtual) or sleeps through the host (real).
  void step_to(std::uint64_t target_us, bool wake_on_input);
  // Moves the clock, telling the observers and the audio output.
  void advance_to(std::uint64_t t_us);
  bool present_if_due();  // true when it presented a frame
  // On a real clock: whether the current frame is one to present (the
  // screen changed since the last one, or the host wants it).
  bool frame_wanted() const;
  // Whether a wait to `deadline_us` (or for a key) is over, input taken in.
  bool wait_over(std::uint64_t deadline_us, bool until_key);
  // After a charge: a frame that fell due while the DAC held a whole palette
  // is shown (on a real clock once the wall has caught up), so that a fade
  // with no pauses still shows its steps.
  void present_after_charge();
  void poll_input();  // host input and due script keys, no waiting
  void key_taken();
  // No key is queued and none can come: the key script is used up, or there
  // is neither a script nor live input.
  bool input_ended() const;
  [[noreturn]] void end_of_input();
  void check_quit();  // ends the run when the host asked for it

  Host& host_;
  Clock clock_;
  Vga vga_;
  Keyboard keyboard_;
  Console console_;
  Dos dos_;
  std::unique_ptr<KeyScriptPlayer> script_;
  std::vector<TimeObserver*> observers_;
  AudioOut* audio_out_ = nullptr;
  std::vector<std::function<void()>> exit_guards_;
  std::uint64_t last_presented_frame_ = ~0ull;
  Host::WallTime wall_origin_;
  bool screen_current_ = false;  // the last frame presented shows the screen as it is
  bool quit_requested_ = false;
  int key_tests_without_time_ = 0;
  // DAC components written through the ports since the last write index;
  // the palette is whole when none are, or a multiple of 256 entries.
  std::uint32_t dac_components_written_ = 0;
  bool dac_whole_ = true;
};

}  // namespace pc
