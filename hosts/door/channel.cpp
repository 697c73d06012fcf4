#include "hosts/door/channel.h"

namespace hosts::door {

namespace {

constexpr std::size_t read_bytes = 512;

}  // namespace

bool Channel::open(int socket_fd, std::string* error) {
  const bool socket = socket_fd >= 0;
  if (!socket && !platform::ByteChannel::standard_open()) {
    if (error) *error = "standard input or output is closed";
    return false;
  }
  io_ = socket ? platform::ByteChannel(socket_fd, socket_fd, true)
               : platform::ByteChannel::standard();
  // A pty is the caller's terminal: raw while the run lasts, and given back
  // on every way out (a stop from outside and a crash too).
  platform::TerminalDevice::Options pty;
  pty.own_output = false;
  pty.drop_input_on_leave = false;
  const bool on_pty = !socket && platform::input_is_terminal() && device_.open(pty, nullptr);
  // Every signal that would end the process ends the run instead; a hang-up
  // is the caller gone.
  platform::SignalPolicy policy;
  policy.hangup_apart = true;
  policy.resize = true;
  if (on_pty) {
    policy.restore = &platform::TerminalDevice::restore;
    policy.resume = &platform::TerminalDevice::resume;
  }
  signals_.start(policy, nullptr);  // without a wake, a signal still cuts a wait short
  if (on_pty) device_.make_raw();
  open_ = true;
  return true;
}

Channel::~Channel() {
  close();
}

void Channel::close() {
  if (!open_) return;
  open_ = false;
  device_.close();
  signals_.stop();
}

std::optional<WindowSize> Channel::pty_size() const {
  if (io_.is_socket()) return std::nullopt;
  const std::optional<platform::TerminalSize> size = platform::terminal_size();
  if (!size || size->columns == 0 || size->rows == 0) return std::nullopt;
  return WindowSize{size->columns, size->rows};
}

void Channel::check_hangup() {
  if (signals_.take(platform::SignalEvent::hangup)) lost_ = true;
}

void Channel::write_all(std::string_view bytes) {
  if (lost_) return;
  // A caller that takes nothing is waited for until the run is asked to end.
  const auto written = io_.write_all(bytes, [this] {
    check_hangup();
    return lost_ || platform::ending_signal_noted();
  });
  if (written.end == platform::ByteChannel::WriteEnd::gone) lost_ = true;
}

bool Channel::writable() const {
  return io_.writable();
}

std::string Channel::wait_input(int timeout_ms) {
  check_hangup();
  if (lost_) return {};
  bool ended = false;
  std::string bytes =
      io_.wait_input(&signals_.wake(), platform::after_ms(timeout_ms), read_bytes, ended);
  if (ended) lost_ = true;  // end of input, or a reset
  check_hangup();
  return bytes;
}

bool Channel::take_quit() {
  return signals_.take(platform::SignalEvent::end);
}
bool Channel::take_resize() {
  return signals_.take(platform::SignalEvent::resize);
}

}  // namespace hosts::door
