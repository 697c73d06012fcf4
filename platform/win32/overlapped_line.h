// A socket read and written with overlapped operations: one read is kept
// under way while input is wanted, and one write at a time is handed to
// the system, which sends it as the line takes it.  Reads are ReadFile's,
// which work on every socket handle.  Writes are WSASend's where Winsock
// knows the socket (on Windows, an inherited one too), else WriteFile's: a
// socket this process inherited without Winsock knowing it (under Wine,
// where send, recv and WSASend fail there with WSAENOTSOCK).  Under Wine 8
// such a WriteFile that has to wait for room never ends, even when the
// caller reads again: the line then takes no more output, as from a caller
// who stopped reading.  The handles are not owned; the reads and writes
// under way end with the line (a write is given a moment to go out).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/win32/win32.h"

namespace platform::win32 {

class OverlappedLine {
 public:
  // The most handed to the system in one write.
  static constexpr std::size_t max_write_bytes = 64 * 1024;
  // The size of each read.
  static constexpr std::size_t read_bytes = 4096;
  // How long the end of the line waits for a write under way to go out.
  static constexpr DWORD linger_ms = 500;

  OverlappedLine(HANDLE in, HANDLE out);
  OverlappedLine(const OverlappedLine&) = delete;
  OverlappedLine& operator=(const OverlappedLine&) = delete;
  ~OverlappedLine();

  // Whether input, or its end, is there; else a read is under way and
  // input_event() is signalled when it ends.
  bool input_there();
  HANDLE input_event() const;
  // At most `max_bytes` of the input there, without waiting; `ended` once
  // the input has ended (the other end closed, a reset) and all is taken.
  std::string take_input(std::size_t max_bytes, bool& ended);

  // Whether no write is under way (the last one has gone out, or the line
  // is gone); else output_event() is signalled when it ends.
  bool output_free();
  HANDLE output_event() const;
  // Hands as much of `bytes` as one write takes to the system when no
  // write is under way; the count taken (0 while one is).  `gone` (with
  // the errno value in `err`) once a write has failed.
  std::size_t put(std::string_view bytes, bool& gone, int* err);

 private:
  struct Io;
  void start_read();
  void finish_read();

  bool post_write();

  HANDLE in_, out_;
  bool winsock_out_;  // writes by WSASend
  std::unique_ptr<Io> read_, write_;
  std::string input_;  // read, not yet taken
  bool ended_ = false;
  bool gone_ = false;
  int gone_err_ = 0;
};

}  // namespace platform::win32
