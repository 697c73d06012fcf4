#include "hosts/door/channel.h"

#include <algorithm>
#include <utility>

namespace hosts::door {

bool Channel::open(int socket_fd, std::string* error) {
  const bool socket = socket_fd >= 0;
  if (!socket && !platform::ByteChannel::standard_open()) {
    if (error) *error = "standard input or output is closed";
    return false;
  }
  // A pty is the caller's terminal: raw while the run lasts, and given back
  // on every way out (a stop from outside and a crash too).  It is written
  // through an output of its own that never blocks.
  platform::TerminalDevice::Options pty;
  pty.own_output = true;
  pty.drop_input_on_leave = false;
  const bool on_pty = !socket && platform::input_is_terminal() && device_.open(pty, nullptr);
  io_ = socket   ? platform::ByteChannel(socket_fd, socket_fd, true)
        : on_pty ? platform::ByteChannel(platform::standard_input(), device_.output(), false)
                 : platform::ByteChannel::standard();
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
  queue_.clear();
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

void Channel::send_queued() {
  check_hangup();
  bool gone = false;
  const std::size_t n = lost_ || queue_.empty() ? 0 : io_.write_now(queue_, gone);
  bytes_sent_ += n;
  queue_.erase(0, n);
  if (gone) lost_ = true;
  if (lost_) queue_.clear();
}

void Channel::write(std::string_view bytes) {
  check_hangup();
  if (lost_ || bytes.empty()) return;
  // Bytes are dropped whole, so that what goes out stays whole sequences.
  if (!queue_.empty() && queue_.size() + bytes.size() > queue_limit) {
    dropped_ = true;
  } else {
    queue_.append(bytes);
  }
  send_queued();
}

bool Channel::take_dropped() {
  return std::exchange(dropped_, false);
}

bool Channel::writable() const {
  return queue_.empty() && io_.writable();
}

bool Channel::flush(int timeout_ms) {
  const platform::Deadline until = platform::after_ms(std::max(0, timeout_ms));
  send_queued();
  while (!lost_ && !queue_.empty() && platform::Clock::now() < *until) {
    io_.wait(false, true, &signals_.wake(), until);
    send_queued();
  }
  return queue_.empty();
}

std::string Channel::wait_input(int timeout_ms, std::size_t max_bytes) {
  check_hangup();
  if (lost_) return {};
  // Not reading: the input is left out of the wait.  Queued output goes as
  // soon as there is room.
  const platform::ByteChannel::Ready ready =
      io_.wait(max_bytes > 0, !queue_.empty(), &signals_.wake(), platform::after_ms(timeout_ms));
  if (ready.writable) send_queued();
  std::string bytes;
  if (ready.readable && max_bytes > 0) {
    bool ended = false;
    bytes = io_.read_some(max_bytes, ended);
    if (ended) lost_ = true;  // end of input, or a reset
  }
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
