#include "hosts/terminal/tty.h"

#include "hosts/outside_size.h"

namespace hosts::terminal {

namespace {

constexpr std::size_t read_bytes = 256;

}  // namespace

bool Tty::open(std::string restore, std::string* error) {
  if (!platform::on_terminal()) {
    if (error) *error = "the terminal host needs a terminal on standard input and output";
    return false;
  }
  if (!device_.open(platform::TerminalDevice::Options{}, error)) return false;
  device_.set_leave_bytes(restore);
  channel_ = platform::ByteChannel(platform::standard_input(), device_.output(), false);
  // The handlers go in before the terminal is changed, so that no signal
  // can end the process between the two and leave the terminal raw.
  platform::SignalPolicy policy;
  policy.resize = true;
  policy.restore = &platform::TerminalDevice::restore;
  policy.resume = &platform::TerminalDevice::resume;
  signals_.start(policy, nullptr);  // without a wake, a signal still cuts a wait short
  device_.make_raw();
  open_ = true;
  update_size();
  return true;
}

void Tty::set_restore(const std::string& restore) {
  device_.set_leave_bytes(restore);
}

Tty::~Tty() {
  close();
}

void Tty::close() {
  if (!open_) return;
  open_ = false;
  device_.close();
  signals_.stop();
}

bool Tty::update_size() {
  const std::optional<platform::TerminalSize> size = platform::terminal_size();
  if (!size || size->columns == 0) return false;
  int columns = size->columns, rows = size->rows;
  clamp_outside_size(columns, rows);
  const bool changed = columns != columns_ || rows != rows_;
  columns_ = columns;
  rows_ = rows;
  return changed;
}

// A terminal that takes nothing is waited for until a signal asks the run
// to end: the rest is dropped then, and the run ends at the next wait.
void Tty::write_all(const std::string& bytes) {
  channel_.write_all(bytes, [] { return platform::ending_signal_noted(); });
}

bool Tty::writable() const {
  return channel_.writable();
}

std::string Tty::wait_input(int timeout_ms) {
  bool ended = false;
  std::string bytes =
      channel_.wait_input(&signals_.wake(), platform::after_ms(timeout_ms), read_bytes, ended);
  if (ended) hung_up_ = true;  // the terminal hung up
  return bytes;
}

bool Tty::take_resize() {
  return signals_.take(platform::SignalEvent::resize);
}
bool Tty::take_continue() {
  return signals_.take(platform::SignalEvent::resumed);
}
bool Tty::take_quit() {
  const bool hung_up = hung_up_;
  hung_up_ = false;
  return signals_.take(platform::SignalEvent::end) || hung_up;
}

}  // namespace hosts::terminal
