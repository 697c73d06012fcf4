// The byte channel over the system's handles.  A console's input handle is
// waited on directly; an anonymous pipe cannot be waited on, so its input is
// looked at (PeekNamedPipe) in turns of a few milliseconds beside the wake.
// Output to a console, file or pipe is written with the handle's own
// blocking writes: it is always taken.  A socket (one handed over by
// number, or standard input and output that are one) is read and written
// with overlapped ReadFile and WriteFile (win32/overlapped_line.h), and its
// waits are on their events beside the wake.
#include "platform/byte_channel.h"

#include <algorithm>
#include <cerrno>

#include "platform/sockets.h"
#include "platform/win32/overlapped_line.h"
#include "platform/win32/win32.h"

namespace platform {
namespace {

using win32::handle_of;

constexpr DWORD pipe_look_ms = 5;

bool input_there(HANDLE in, bool& ended) {
  switch (GetFileType(in)) {
    case FILE_TYPE_PIPE: {
      DWORD available = 0;
      if (!PeekNamedPipe(in, nullptr, 0, nullptr, &available, nullptr)) {
        ended = true;  // the writer's end closed
        return true;
      }
      return available > 0;
    }
    case FILE_TYPE_CHAR: {
      DWORD events = 0;
      if (GetNumberOfConsoleInputEvents(in, &events)) return events > 0;
      return WaitForSingleObject(in, 0) == WAIT_OBJECT_0;
    }
    default:
      return true;  // a file: its reads never wait
  }
}

// The wait on a socket: for the read under way, the write under way, the
// wake (an auto-reset event: a wake seen is taken) and the deadline.
ByteChannel::Ready wait_line(win32::OverlappedLine& line, bool for_input, bool for_output,
                             HANDLE wake, const Deadline& deadline) {
  ByteChannel::Ready ready;
  for (;;) {
    ready.readable = for_input && line.input_there();
    ready.writable = for_output && line.output_free();
    if (wake && WaitForSingleObject(wake, 0) == WAIT_OBJECT_0) ready.woken = true;
    if (ready.readable || ready.writable || ready.woken) return ready;
    HANDLE handles[3];
    DWORD count = 0;
    if (wake) handles[count++] = wake;
    if (for_input) handles[count++] = line.input_event();
    if (for_output) handles[count++] = line.output_event();
    const DWORD wait = win32::wait_ms(deadline);
    const DWORD r =
        count ? WaitForMultipleObjects(count, handles, FALSE, wait) : (Sleep(wait), WAIT_TIMEOUT);
    if (wake && r == WAIT_OBJECT_0) {
      ready.woken = true;
      ready.readable = for_input && line.input_there();
      ready.writable = for_output && line.output_free();
      return ready;
    }
    if (r == WAIT_FAILED || (r == WAIT_TIMEOUT && deadline && win32::passed(deadline)))
      return ready;
  }
}

}  // namespace

struct ByteChannel::Pending : win32::OverlappedLine {
  using OverlappedLine::OverlappedLine;
};

ByteChannel::ByteChannel(Handle in, Handle out, bool socket) : in_(in), out_(out), socket_(socket) {
  if (socket) pending_ = std::make_shared<Pending>(handle_of(in), handle_of(out));
}

Handle standard_input() {
  return win32::from_handle(win32::in_handle());
}
Handle standard_output() {
  return win32::from_handle(win32::out_handle());
}

ByteChannel ByteChannel::standard() {
  ByteChannel channel(standard_input(), standard_output(), false);
  // A BBS that gives the caller's socket as standard input and output.
  if (is_stream_socket(channel.in_) && is_stream_socket(channel.out_))
    channel.pending_ = std::make_shared<Pending>(handle_of(channel.in_), handle_of(channel.out_));
  return channel;
}

bool ByteChannel::standard_open() {
  auto open = [](DWORD which) {
    HANDLE h = GetStdHandle(which);
    return h && h != INVALID_HANDLE_VALUE;
  };
  return open(STD_INPUT_HANDLE) && open(STD_OUTPUT_HANDLE);
}

ByteChannel::Ready ByteChannel::wait(bool for_input, bool for_output, Wake* wake,
                                     Deadline deadline) const {
  const bool with_wake = wake && wake->is_open();
  if (pending_)
    return wait_line(*pending_, for_input, for_output,
                     with_wake ? handle_of(wake->wait_end_) : nullptr, deadline);
  Ready ready;
  ready.writable = for_output && !socket_;
  for (;;) {
    bool ended = false;
    if (for_input && !socket_ && input_there(handle_of(in_), ended)) ready.readable = true;
    if (ready.readable || ready.writable) {
      if (with_wake && WaitForSingleObject(handle_of(wake->wait_end_), 0) == WAIT_OBJECT_0)
        ready.woken = true;
      return ready;
    }
    DWORD wait = win32::wait_ms(deadline);
    const bool pipe = for_input && GetFileType(handle_of(in_)) == FILE_TYPE_PIPE;
    if (pipe) wait = std::min(wait, pipe_look_ms);
    HANDLE handles[2];
    DWORD count = 0;
    if (with_wake) handles[count++] = handle_of(wake->wait_end_);
    if (for_input && !pipe && !socket_) handles[count++] = handle_of(in_);
    const DWORD r =
        count ? WaitForMultipleObjects(count, handles, FALSE, wait) : (Sleep(wait), WAIT_TIMEOUT);
    if (with_wake && r == WAIT_OBJECT_0) {
      ready.woken = true;
      return ready;
    }
    if (r == WAIT_FAILED || (r == WAIT_TIMEOUT && deadline && win32::passed(deadline)))
      return ready;
  }
}

std::string ByteChannel::read_some(std::size_t max_bytes, bool& ended) {
  if (pending_) return pending_->take_input(max_bytes, ended);
  HANDLE in = handle_of(in_);
  DWORD want = static_cast<DWORD>(std::max<std::size_t>(max_bytes, 1));
  if (GetFileType(in) == FILE_TYPE_PIPE) {
    DWORD available = 0;
    if (!PeekNamedPipe(in, nullptr, 0, nullptr, &available, nullptr)) {
      ended = true;
      return {};
    }
    if (available == 0) return {};
    want = std::min(want, available);
  }
  std::string bytes(want, '\0');
  DWORD got = 0;
  if (!ReadFile(in, bytes.data(), want, &got, nullptr) || got == 0) {
    ended = true;  // end of input, a broken pipe
    return {};
  }
  bytes.resize(got);
  return bytes;
}

std::string ByteChannel::wait_input(Wake* wake, Deadline deadline, std::size_t max_bytes,
                                    bool& ended) {
  if (!wait(true, false, wake, deadline).readable) return {};
  return read_some(max_bytes, ended);
}

std::size_t ByteChannel::write_some(std::string_view bytes, std::size_t budget, bool& gone,
                                    int* err) {
  const std::size_t n = std::min(bytes.size(), budget);
  if (n == 0) return 0;
  if (pending_) return pending_->put(bytes.substr(0, n), gone, err);
  DWORD put = 0;
  if (!WriteFile(handle_of(out_), bytes.data(), static_cast<DWORD>(n), &put, nullptr)) {
    gone = true;
    if (err) *err = win32::last_errno();
    return 0;
  }
  return put;
}

std::size_t ByteChannel::write_now(std::string_view bytes, bool& gone, int* err) {
  // A console, file or pipe takes all of a write (it blocks while a pipe
  // is full: an anonymous pipe has no room to look at).
  return write_some(bytes, bytes.size(), gone, err);
}

ByteChannel::Written ByteChannel::write_all(std::string_view bytes,
                                            const std::function<bool()>& give_up,
                                            std::size_t* written) {
  std::size_t done = 0;
  Written result;
  // A socket's writes are handed over one at a time: between them the wait
  // is for room, in turns, while give_up allows.  The other writes wait for
  // room themselves: there is no turn to give up in.
  constexpr int room_wait_ms = 100;
  while (done < bytes.size()) {
    bool gone = false;
    const std::size_t n = write_some(bytes.substr(done), bytes.size() - done, gone, &result.err);
    if (pending_ && !gone && n == 0) {
      if (give_up && give_up()) {
        result.end = WriteEnd::given_up;
        break;
      }
      wait(false, true, nullptr, after_ms(room_wait_ms));
      continue;
    }
    if (gone || n == 0) {
      result.end = WriteEnd::gone;
      if (!gone) result.err = ENOSPC;
      break;
    }
    done += n;
    if (written) *written += n;
  }
  return result;
}

bool ByteChannel::writable() const {
  return !pending_ || pending_->output_free();
}

}  // namespace platform
