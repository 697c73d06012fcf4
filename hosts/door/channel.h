// The caller's connection: a socket handed over by the BBS, or standard
// input and output (a pty of any size, or pipes).  A pty is put in raw mode
// and given back as it was.  The connection counts as lost at end of input,
// a reset, a broken pipe or SIGHUP; SIGTERM and SIGINT ask the run to end.
// Nothing is written once it is lost.  No write waits for the caller: what
// the connection does not take at once waits in the queue.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "hosts/door/link.h"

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

  bool is_socket() const override { return socket_; }
  // The size of a pty, when on one.
  std::optional<WindowSize> pty_size() const override;

  // The most output that waits for the connection: a few whole pages.
  static constexpr std::size_t queue_limit = 64 * 1024;

  void write(std::string_view bytes) override;
  bool writable() const override;
  bool flush(int timeout_ms) override;
  std::uint64_t bytes_sent() const override { return bytes_sent_; }
  bool take_dropped() override;
  // Waits up to `timeout_ms` (-1: forever) for input or a signal; the bytes
  // read (at most `max_bytes`), possibly none.  With `max_bytes` 0 nothing
  // is read: the wait is for a signal or the time.
  std::string wait_input(int timeout_ms, std::size_t max_bytes) override;

  bool lost() const override { return lost_; }
  bool take_quit() override;
  bool take_resize() override;

 private:
  void check_hangup();
  // Sends what the connection takes of the queue now.
  void send_queued();

  bool open_ = false;
  bool socket_ = false;
  bool raw_ = false;
  bool lost_ = false;
  int in_fd_ = 0, out_fd_ = 1;
  int out_flags_ = -1;  // standard output's flags before the door made it non-blocking
  std::string queue_;   // output the connection has not taken yet
  std::uint64_t bytes_sent_ = 0;
  bool dropped_ = false;
};

}  // namespace hosts::door
