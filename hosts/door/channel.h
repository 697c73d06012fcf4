// The caller's connection: a socket handed over by the BBS, or standard
// input and output (a pty of any size, or pipes).  A pty is put in raw mode
// and given back as it was.  The connection counts as lost at end of input,
// a reset, a broken pipe or SIGHUP; SIGTERM and SIGINT ask the run to end.
// Nothing is written once it is lost.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "hosts/door/telnet.h"

namespace hosts::door {

class Channel {
 public:
  Channel() = default;
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;
  ~Channel();

  // `socket_fd` >= 0: that socket; else fds 0 and 1.
  bool open(int socket_fd, std::string* error);
  void close();

  bool is_socket() const { return socket_; }
  // The size of a pty, when on one.
  std::optional<WindowSize> pty_size() const;

  // Writes all of `bytes` (nothing once lost).
  void write_all(std::string_view bytes);
  // Whether the connection takes output now without blocking.
  bool writable() const;
  // Waits up to `timeout_ms` (-1: forever) for input or a signal; the bytes
  // read, possibly none.
  std::string wait_input(int timeout_ms);

  bool lost() const { return lost_; }
  bool take_quit();    // SIGTERM, SIGINT
  bool take_resize();  // SIGWINCH on a pty

 private:
  void check_hangup();

  bool open_ = false;
  bool socket_ = false;
  bool raw_ = false;
  bool lost_ = false;
  int in_fd_ = 0, out_fd_ = 1;
};

}  // namespace hosts::door
