// The caller's connection: a socket handed over by the BBS, or standard
// input and output (a pty of any size, or pipes).  A pty is put in raw mode
// and given back as it was, on every way out.  The connection counts as lost
// at end of input, a reset, a broken pipe or SIGHUP; SIGTERM, SIGINT and the
// other ending signals ask the run to end.  Nothing is written once it is
// lost.  The system's side is the platform layer's.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "hosts/door/link.h"
#include "platform/byte_channel.h"
#include "platform/signals.h"
#include "platform/terminal_device.h"

namespace hosts::door {

class Channel final : public Link {
 public:
  Channel() = default;
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;
  ~Channel() override;

  // `socket_fd` >= 0: that socket; else fds 0 and 1.
  bool open(int socket_fd, std::string* error);
  void close() override;

  bool is_socket() const override { return io_.is_socket(); }
  // The size of a pty, when on one.
  std::optional<WindowSize> pty_size() const override;

  // Writes all of `bytes` (nothing once lost).
  void write_all(std::string_view bytes) override;
  // Whether the connection takes output now without blocking.
  bool writable() const override;
  // Waits up to `timeout_ms` (-1: forever) for input or a signal; the bytes
  // read, possibly none.
  std::string wait_input(int timeout_ms) override;

  bool lost() const override { return lost_; }
  bool take_quit() override;
  bool take_resize() override;

 private:
  void check_hangup();

  bool open_ = false;
  bool lost_ = false;
  platform::TerminalDevice device_;
  platform::ByteChannel io_;
  platform::SignalCatch signals_;
};

}  // namespace hosts::door
