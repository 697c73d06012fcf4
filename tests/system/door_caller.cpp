/*
 * Plays both ends of a telnet call in one process, so that a door can be given a real socket. The
 * constructor makes the connected pair, and the door's end is then to be inherited by a child.
 * What the caller sends goes straight to its socket. What it receives passes through a telnet
 * parser that keeps the raw bytes, notes the option commands and feeds the rest to the screen.
 */
#include "door_caller.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <system_error>
#include <vector>

namespace systest {

std::string door_sys(int rows) {
  std::vector<std::string> lines = {
      "COM0:", "0", "8",        "4",           "0",  "Y",  "N",
      "Y",     "Y", "Jane Doe", "Springfield", "",   "",   "",
      "30",    "1", "01/01/99", "3600",        "60", "GR", std::to_string(rows)};
  lines.resize(35);
  lines.push_back("Cool Cat");
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

namespace {

// Reads errno, so it must directly follow the call that failed.
void fail(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

constexpr unsigned char iac = 255, sb = 250, se = 240, will = 251, do_ = 253;

}  // namespace

TelnetCaller::TelnetCaller(int columns, int rows, bool small_buffers) : screen_(columns, rows) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) fail("socket");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  // The port is left 0, so the system picks a free one; getsockname writes it back into addr for
  // the connect below.
  if (bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(listener, 1) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    fail("listen");
  caller_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int least = 1;  // the system's least
  // Set before connect, because the receive window is settled as the connection is made.
  if (caller_fd_ >= 0 && small_buffers)
    setsockopt(caller_fd_, SOL_SOCKET, SO_RCVBUF, &least, sizeof least);
  // The listen backlog completes the connection, so one thread can connect first and accept
  // afterwards.
  if (caller_fd_ < 0 || connect(caller_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
    fail("connect");
  door_fd_ = accept(listener, nullptr, nullptr);  // inheritable: for the door
  if (door_fd_ < 0) fail("accept");
  if (small_buffers) setsockopt(door_fd_, SOL_SOCKET, SO_SNDBUF, &least, sizeof least);
  close(listener);
}

TelnetCaller::~TelnetCaller() {
  close_door_fd();
  hang_up();
}

// The caller sees the end of the stream only when this copy and the door's are both closed. The -1
// makes a second call harmless.
void TelnetCaller::close_door_fd() {
  if (door_fd_ >= 0) close(door_fd_);
  door_fd_ = -1;
}

void TelnetCaller::hang_up() {
  if (caller_fd_ >= 0) close(caller_fd_);
  caller_fd_ = -1;
}

void TelnetCaller::negotiate() {
  const unsigned char answer[] = {iac, will, 31, iac, sb,  31, 0,   80,  0, 25,  iac,  se,
                                  iac, do_,  1,  iac, do_, 3,  iac, do_, 0, iac, will, 0};
  std::string bytes(reinterpret_cast<const char*>(answer), sizeof answer);
  // Byte 9 is the low byte of the window height.
  bytes[9] = static_cast<char>(screen_.rows());
  if (send(caller_fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) < 0) fail("send");
}

void TelnetCaller::type(const std::string& bytes) {
  std::string out;
  for (char c : bytes) {
    out += c;
    if (static_cast<unsigned char>(c) == iac) out += c;
    // "A\r" goes out as the three bytes 41 0D 00.
    if (c == '\r') out += '\0';
  }
  if (send(caller_fd_, out.data(), out.size(), MSG_NOSIGNAL) < 0) fail("send");
}

std::size_t TelnetCaller::send_now(const std::string& bytes) {
  const ssize_t n = send(caller_fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  // A full connection and a failed send both give 0.
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

// The state outlives the call, since a read may end in the middle of a command.
void TelnetCaller::take(const char* bytes, std::size_t n) {
  raw_.append(bytes, n);
  std::string data;
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    switch (state_) {
      case State::data:
        if (c == iac) {
          state_ = State::iac;
        } else {
          data += static_cast<char>(c);
        }
        break;
      case State::iac:
        // A doubled 255 is one data byte of 255.
        if (c == iac) {
          data += static_cast<char>(c);
          state_ = State::data;
        } else if (c == sb) {
          state_ = State::sb;
        } else if (c >= will) {
          verb_ = c;
          state_ = State::verb;
        } else {
          state_ = State::data;
        }
        break;
      case State::verb:
        commands_.insert({verb_, c});
        state_ = State::data;
        break;
      case State::sb:
        if (c == iac) state_ = State::sb_iac;
        break;
      case State::sb_iac:
        // Only 255 240 ends a subnegotiation; its contents never reach the screen.
        state_ = c == se ? State::data : State::sb;
        break;
    }
  }
  screen_.feed(data);
}

void TelnetCaller::read_for(int ms, int quiet_ms) {
  using clock = std::chrono::steady_clock;
  const auto end = clock::now() + std::chrono::milliseconds(ms);
  // Silence counts from the call itself, even if no byte ever comes.
  auto last = clock::now();
  while (!closed_ && caller_fd_ >= 0) {
    const auto now = clock::now();
    if (now >= end) break;
    if (quiet_ms && now - last >= std::chrono::milliseconds(quiet_ms)) break;
    pollfd p{caller_fd_, POLLIN, 0};
    // Short waits let both time limits be checked about every 10 ms.
    if (poll(&p, 1, 10) <= 0) continue;
    char buf[4096];
    const ssize_t got = recv(caller_fd_, buf, sizeof buf, 0);
    if (got <= 0) {
      closed_ = true;
      break;
    }
    take(buf, static_cast<std::size_t>(got));
    last = clock::now();
  }
}

}  // namespace systest
