// The controlling terminal: raw mode, size, signal notifications and the
// restore path that every way out takes (the platform layer's terminal
// device, byte channel and signal catch).
#pragma once

#include <cstdint>
#include <string>

#include "platform/byte_channel.h"
#include "platform/signals.h"
#include "platform/terminal_device.h"

namespace hosts::terminal {

class Tty {
 public:
  // Takes over fds 0 and 1.  `restore` is written to the terminal on every
  // way out, before the saved settings are put back.
  bool open(std::string restore, std::string* error);
  // Replaces what is written on the way out.
  void set_restore(const std::string& restore);
  ~Tty();
  void close();  // restores; idempotent

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  // Re-reads the size; returns true when it changed.
  bool update_size();

  void write_all(const std::string& bytes);
  // Whether the terminal takes output now (false while a slow link is still
  // busy with what was sent before).
  bool writable() const;
  // Waits up to timeout_ms (-1: forever) for input or a signal.  Returns the
  // bytes read (possibly none).
  std::string wait_input(int timeout_ms);

  // Signals seen since the last call.
  bool take_resize();
  bool take_quit();  // SIGTERM, SIGHUP, SIGINT and the other ending signals
  // The process went on after a stop: the terminal is raw again, but its
  // screen must be set up and drawn afresh.
  bool take_continue();

 private:
  bool open_ = false;
  bool hung_up_ = false;
  int columns_ = 80, rows_ = 25;
  platform::TerminalDevice device_;
  platform::ByteChannel channel_;
  platform::SignalCatch signals_;
};

}  // namespace hosts::terminal
