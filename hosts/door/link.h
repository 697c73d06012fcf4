// What the door host needs of the caller's connection: bytes out, bytes in
// with a wait, and the connection's state.  Channel is the real one (a
// socket or standard input and output); a simulated caller stands in for it
// on the virtual clock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "hosts/door/telnet.h"

namespace hosts::door {

class Link {
 public:
  virtual ~Link() = default;

  virtual void close() = 0;
  virtual bool is_socket() const = 0;
  // The size of a pty, when on one.
  virtual std::optional<WindowSize> pty_size() const = 0;

  // Hands `bytes` on without waiting: what the connection does not take now
  // waits in a bounded queue and goes as it takes more (at every write and
  // wait).  Bytes that would overflow the queue are dropped whole, and
  // take_dropped() says so.  Nothing is written once lost.
  virtual void write(std::string_view bytes) = 0;
  // Whether the queue is empty and the connection takes output now.
  virtual bool writable() const = 0;
  // Waits up to `timeout_ms` for the queue to go out; false when some is
  // left (then dropped at close).
  virtual bool flush(int timeout_ms) = 0;
  // The bytes the connection has taken so far.
  virtual std::uint64_t bytes_sent() const = 0;
  // Whether output was dropped since the last call.
  virtual bool take_dropped() = 0;
  // Waits up to `timeout_ms` (-1: forever) for input or a signal; the bytes
  // read (at most `max_bytes`), possibly none.  With `max_bytes` 0 nothing
  // is read: the wait is for a signal or the time.
  virtual std::string wait_input(int timeout_ms, std::size_t max_bytes) = 0;

  virtual bool lost() const = 0;
  virtual bool take_quit() = 0;    // SIGTERM, SIGINT
  virtual bool take_resize() = 0;  // SIGWINCH on a pty
};

}  // namespace hosts::door
