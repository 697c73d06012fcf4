// A byte stream over handles of the system (a terminal, a pipe, a socket):
// input read as it comes, output written as far as it is taken, and a wait
// for either, or for a wake, with a deadline.  The channel does not own its
// handles.
#pragma once

#include <cstddef>
#include <functional>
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
  ByteChannel(Handle in, Handle out, bool socket) : in_(in), out_(out), socket_(socket) {}
  // Standard input and output.
  static ByteChannel standard();
  // Whether standard input and output are open at all.
  static bool standard_open();

  bool is_socket() const { return socket_; }

  // Waits for input until the deadline, or until `wake` (may be null) is
  // signalled or a signal comes; then reads what is there, at most
  // `max_bytes`.  `ended` is set at end of input or a reset.
  std::string wait_input(Wake* wake, Deadline deadline, std::size_t max_bytes, bool& ended);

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
};

}  // namespace platform
