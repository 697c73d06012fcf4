#include "platform/win32/overlapped_line.h"

// windows.h (through win32.h, lean) brings no winsock.h: winsock2.h may follow.
#include <winsock2.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace platform::win32 {

// One read or write under way: its OVERLAPPED, event and buffer, which the
// system may write into until the operation has ended.
struct OverlappedLine::Io {
  OVERLAPPED ov{};
  bool busy = false;
  std::vector<char> buffer;
  std::size_t length = 0;  // what a write hands over

  Io() { ov.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr); }
  ~Io() {
    if (ov.hEvent) CloseHandle(ov.hEvent);
  }
  bool usable() const { return ov.hEvent != nullptr; }
  void restart() {
    const HANDLE event = ov.hEvent;
    ov = OVERLAPPED{};
    ov.hEvent = event;
    ResetEvent(event);
  }
};

namespace {

// Winsock's error as an errno value.
int errno_of_winsock(int error) {
  switch (error) {
    case WSAECONNRESET:
      return ECONNRESET;
    case WSAECONNABORTED:
      return ECONNABORTED;
    case WSAENETRESET:
      return ENETRESET;
    case WSAENOTCONN:
    case WSAESHUTDOWN:
      return ENOTCONN;
    case WSAENOBUFS:
      return ENOBUFS;
    default:
      return EPIPE;
  }
}

// Ends `io` on `handle` before its buffer goes: waits up to `wait_ms` for
// it to end by itself, then cancels it.  An operation the system does not
// end even then keeps its memory (released, never freed under it).
template <class Io>
void end_io(HANDLE handle, std::unique_ptr<Io>& io, DWORD wait_ms) {
  if (!io || !io->busy) return;
  if (WaitForSingleObject(io->ov.hEvent, wait_ms) != WAIT_OBJECT_0) {
    CancelIoEx(handle, &io->ov);
    if (WaitForSingleObject(io->ov.hEvent, 1000) != WAIT_OBJECT_0) {
      static_cast<void>(io.release());
      return;
    }
  }
  DWORD n = 0;
  GetOverlappedResult(handle, &io->ov, &n, FALSE);
  io->busy = false;
}

}  // namespace

OverlappedLine::OverlappedLine(HANDLE in, HANDLE out)
    : in_(in),
      out_(out),
      winsock_out_(winsock_knows(from_handle(out))),
      read_(std::make_unique<Io>()),
      write_(std::make_unique<Io>()) {
  read_->buffer.resize(read_bytes);
  if (!read_->usable()) ended_ = true;
  if (!write_->usable()) {
    gone_ = true;
    gone_err_ = ENOMEM;
  }
}

OverlappedLine::~OverlappedLine() {
  end_io(in_, read_, 0);
  end_io(out_, write_, linger_ms);
}

void OverlappedLine::start_read() {
  if (read_->busy || ended_ || !input_.empty()) return;
  read_->restart();
  if (ReadFile(in_, read_->buffer.data(), static_cast<DWORD>(read_->buffer.size()), nullptr,
               &read_->ov) ||
      GetLastError() == ERROR_IO_PENDING) {
    read_->busy = true;
  } else {
    ended_ = true;  // closed, reset, or no handle that reads
  }
}

void OverlappedLine::finish_read() {
  if (!read_->busy) return;
  DWORD n = 0;
  if (GetOverlappedResult(in_, &read_->ov, &n, FALSE)) {
    read_->busy = false;
    if (n == 0) {
      ended_ = true;  // the other end closed
    } else {
      input_.append(read_->buffer.data(), n);
    }
  } else if (GetLastError() != ERROR_IO_INCOMPLETE) {
    read_->busy = false;
    ended_ = true;
  }
}

bool OverlappedLine::input_there() {
  start_read();
  finish_read();
  return !input_.empty() || ended_;
}

HANDLE OverlappedLine::input_event() const {
  return read_->ov.hEvent;
}

std::string OverlappedLine::take_input(std::size_t max_bytes, bool& ended) {
  input_there();
  const std::size_t n = std::min(max_bytes, input_.size());
  std::string bytes = input_.substr(0, n);
  input_.erase(0, n);
  if (input_.empty() && ended_) ended = true;
  return bytes;
}

// Hands the write's buffer to the system; false (gone noted) when it fails.
bool OverlappedLine::post_write() {
  write_->restart();
  if (winsock_out_) {
    WSABUF buffer{static_cast<ULONG>(write_->length), write_->buffer.data()};
    DWORD sent = 0;
    if (WSASend(static_cast<SOCKET>(from_handle(out_)), &buffer, 1, &sent, 0, &write_->ov,
                nullptr) == 0 ||
        WSAGetLastError() == WSA_IO_PENDING) {
      write_->busy = true;
      return true;
    }
    gone_err_ = errno_of_winsock(WSAGetLastError());
  } else {
    if (WriteFile(out_, write_->buffer.data(), static_cast<DWORD>(write_->length), nullptr,
                  &write_->ov) ||
        GetLastError() == ERROR_IO_PENDING) {
      write_->busy = true;
      return true;
    }
    gone_err_ = last_errno();
  }
  gone_ = true;
  return false;
}

bool OverlappedLine::output_free() {
  while (write_->busy) {
    DWORD n = 0;
    bool done = false, incomplete = false;
    if (winsock_out_) {
      DWORD flags = 0;
      done = WSAGetOverlappedResult(static_cast<SOCKET>(from_handle(out_)), &write_->ov, &n, FALSE,
                                    &flags);
      incomplete = !done && WSAGetLastError() == WSA_IO_INCOMPLETE;
      if (!done && !incomplete) gone_err_ = errno_of_winsock(WSAGetLastError());
    } else {
      done = GetOverlappedResult(out_, &write_->ov, &n, FALSE);
      incomplete = !done && GetLastError() == ERROR_IO_INCOMPLETE;
      if (!done && !incomplete) gone_err_ = last_errno();
    }
    if (incomplete) return false;
    write_->busy = false;
    if (!done) {
      gone_ = true;
      break;
    }
    // What a write left (a socket sends all it was given) goes next.
    if (n > 0 && n < write_->length) {
      write_->buffer.erase(write_->buffer.begin(), write_->buffer.begin() + n);
      write_->length -= n;
      post_write();
    }
  }
  return true;
}

HANDLE OverlappedLine::output_event() const {
  return write_->ov.hEvent;
}

std::size_t OverlappedLine::put(std::string_view bytes, bool& gone, int* err) {
  const bool free = output_free();
  if (gone_) {
    gone = true;
    if (err) *err = gone_err_ ? gone_err_ : EPIPE;
    return 0;
  }
  if (!free || bytes.empty()) return 0;
  const std::size_t n = std::min(bytes.size(), max_write_bytes);
  write_->buffer.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
  write_->length = n;
  if (post_write()) return n;
  gone = true;
  if (err) *err = gone_err_;
  return 0;
}

}  // namespace platform::win32
