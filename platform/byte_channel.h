// A byte stream over handles of the system (a terminal, a pipe, a socket):
// input read as it comes, output written as far as it is taken, and a wait
// for either, or for a wake, with a deadline.  The channel does not own its
// handles.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/handle.h"
#include "platform/wait.h"
#include "platform/wake.h"

namespace platform {

class ByteChannel {
 public:
  ByteChannel() = default;
  // `socket`: both are one socket (written without SIGPIPE).
  ByteChannel(Handle in, Handle out, bool socket);
  // Standard input and output.
  static ByteChannel standard();
  // Whether standard input and output are open at all.
  static bool standard_open();

  bool is_socket() const { return socket_; }

  struct Ready {
    bool readable = false;  // input, or its end, is there
    bool writable = false;  // the output takes bytes
    bool woken = false;     // the wake was signalled (its wakes are taken)
  };
  // Waits until what is asked for is ready, `wake` (may be null) is
  // signalled, a signal comes or the deadline passes.
  Ready wait(bool for_input, bool for_output, Wake* wake, Deadline deadline) const;

  // Reads what is there, at most `max_bytes`, without waiting once the
  // input is readable.  `ended` is set at end of input or a reset.
  std::string read_some(std::size_t max_bytes, bool& ended);
  // Waits for input as wait() does, then reads what is there.
  std::string wait_input(Wake* wake, Deadline deadline, std::size_t max_bytes, bool& ended);

  // Writes as much of `bytes` as the output takes now, at most `budget`
  // bytes (on an output that may block, as much as one write takes); the
  // count written.  `gone` is set when the other end is (err: why).
  std::size_t write_some(std::string_view bytes, std::size_t budget, bool& gone,
                         int* err = nullptr);

  // Writes as much of `bytes` as the output takes now, and never waits: a
  // socket without waiting, an output opened not to block whole, any other
  // (a pipe, a terminal shared with others) in small pieces while it polls
  // writable.  The count written; `gone` as for write_some.
  std::size_t write_now(std::string_view bytes, bool& gone, int* err = nullptr);

  enum class WriteEnd { done, given_up, gone };
  struct Written {
    WriteEnd end = WriteEnd::done;
    int err = 0;  // an errno value, when gone
  };
  // Writes all of `bytes`.  While the other end takes nothing it waits for
  // room in turns of at most 100 ms, and gives up (the rest dropped) as soon
  // as `give_up` says so; `written` (may be null) counts what went out.
  Written write_all(std::string_view bytes, const std::function<bool()>& give_up,
                    std::size_t* written = nullptr);
  // Whether the output takes bytes now without waiting.
  bool writable() const;

 private:
  Handle in_ = no_handle, out_ = no_handle;
  bool socket_ = false;
  // What a backend keeps of the channel between calls, shared by its
  // copies: the Win32 backend's reads and writes under way on a socket.
  struct Pending;
  std::shared_ptr<Pending> pending_;
};

}  // namespace platform
