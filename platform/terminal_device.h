// The terminal a program runs on: its settings saved and put back, raw mode,
// its size.  The settings come back on every way out: a normal end, the
// signals (SignalPolicy's restore and resume are restore() and resume()), a
// crash.  One terminal per process.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/handle.h"

namespace platform {

struct TerminalSize {
  int columns = 0, rows = 0;
  int width_px = 0, height_px = 0;  // 0 when the terminal does not say
};

// Whether standard input is a terminal, standard output is one, and both.
bool input_is_terminal();
bool output_is_terminal();
bool on_terminal();
// Whether standard error is a terminal (for a progress line).
bool error_is_terminal();
// The size of the terminal on standard output, when it is one.
std::optional<TerminalSize> terminal_size();

class TerminalDevice {
 public:
  struct Options {
    // An output of its own onto the terminal, that never blocks (the shell's
    // own keeps its flags): output() gives it.  Else output() is standard
    // output.
    bool own_output = true;
    // Input typed but not read is dropped when the settings are put back.
    bool drop_input_on_leave = true;
  };

  TerminalDevice() = default;
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;
  ~TerminalDevice();

  // Saves the settings of the terminal on standard input.
  bool open(const Options& options, std::string* error);
  // Raw: no echo, no line editing, no signals from keys, reads that return
  // what is there.  Input typed before is kept.
  bool make_raw();
  // What is written to the terminal on every way out, before its settings
  // are put back (at most 512 bytes).
  void set_leave_bytes(std::string_view bytes);
  // Writes the leave bytes and puts the settings back; idempotent.
  void close();

  Handle output() const;

  // For SignalPolicy: give the terminal back / take it again.  Safe in a
  // signal handler.
  static void restore();
  static void resume();
};

}  // namespace platform
