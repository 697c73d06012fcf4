// The caller's connection: a socket handed over by the BBS, or standard
// input and output (a pty of any size, or pipes).  A pty is put in raw mode
// and given back as it was, on every way out.  The connection counts as lost
// at end of input, a reset, a broken pipe or SIGHUP; SIGTERM, SIGINT and the
// other ending signals ask the run to end.  Nothing is written once it is
// lost, and no write waits for the caller: what the connection does not take
// at once waits in the queue.  The system's side is the platform layer's.
#pragma once

#include <cstdint>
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
  // The most output that waits for the connection: a few whole pages.
  static constexpr std::size_t queue_limit = 64 * 1024;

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

  void write(std::string_view bytes) override;
  bool writable() const override;
  bool flush(int timeout_ms) override;
  std::uint64_t bytes_sent() const override { return bytes_sent_; }
  bool take_dropped() override;
  std::string wait_input(int timeout_ms, std::size_t max_bytes) override;

  bool lost() const override { return lost_; }
  bool take_quit() override;
  bool take_resize() override;

 private:
  void check_hangup();
  // Sends what the connection takes of the queue now.
  void send_queued();

  bool open_ = false;
  bool lost_ = false;
  platform::TerminalDevice device_;
  platform::ByteChannel io_;
  platform::SignalCatch signals_;
  std::string queue_;  // output the connection has not taken yet
  std::uint64_t bytes_sent_ = 0;
  bool dropped_ = false;
};

}  // namespace hosts::door
