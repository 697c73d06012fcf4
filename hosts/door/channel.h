// The caller's connection: a socket handed over by the BBS, or standard
// input and output (a pty of any size, or pipes).  A pty is put in raw mode
// and given back as it was.  The connection counts as lost at end of input,
// a reset, a broken pipe or SIGHUP; SIGTERM and SIGINT ask the run to end.
// Nothing is written once it is lost.
#pragma once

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

  // Writes all of `bytes` (nothing once lost).
  void write_all(std::string_view bytes) override;
  // Whether the connection takes output now without blocking.
  bool writable() const override;
  // Waits up to `timeout_ms` (-1: forever) for input or a signal; the bytes
  // read (at most `max_bytes`), possibly none.  With `max_bytes` 0 nothing
  // is read: the wait is for a signal or the time.
  std::string wait_input(int timeout_ms, std::size_t max_bytes) override;

  bool lost() const override { return lost_; }
  bool take_quit() override;
  bool take_resize() override;

 private:
  void check_hangup();

  bool open_ = false;
  bool socket_ = false;
  bool raw_ = false;
  bool lost_ = false;
  int in_fd_ = 0, out_fd_ = 1;
};

}  // namespace hosts::door
