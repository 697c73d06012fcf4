// A BBS and its caller on the loopback interface: the BBS side accepts the
// caller's telnet connection and hands the accepted socket to a door; the
// caller side speaks telnet, types, and shows what it receives on a BBS
// terminal (AnsiScreen).  Also a caller on a pty of a given size.
#pragma once

#include <set>
#include <string>
#include <utility>

#include "ansi_screen.h"

namespace systest {

using testkit::AnsiScreen;

// A DOOR.SYS for a caller with a page of `rows` rows.
std::string door_sys(int rows);

// A telnet connection on 127.0.0.1: `door_fd` is the BBS's accepted socket
// (inherited by a child), the rest is the caller's.
class TelnetCaller {
 public:
  // `small_buffers`: the connection holds as little as the system allows
  // each way (a caller that stops reading soon fills it).
  TelnetCaller(int columns, int rows, bool small_buffers = false);
  ~TelnetCaller();
  TelnetCaller(const TelnetCaller&) = delete;
  TelnetCaller& operator=(const TelnetCaller&) = delete;

  int door_fd() const { return door_fd_; }
  // The BBS's copy, once the door has it.
  void close_door_fd();

  // Sends what the caller's client answers at the start: the window size,
  // binary both ways, the door's echo and go-ahead accepted.
  void negotiate();
  // Types `bytes`, each 255 doubled, each Enter as CR NUL.
  void type(const std::string& bytes);
  // Sends `bytes` as they are, as far as the connection takes them now;
  // how many it took.
  std::size_t send_now(const std::string& bytes);
  // Reads for `ms`, or until `quiet_ms` pass without a byte (at most `ms`).
  void read_for(int ms, int quiet_ms = 0);
  void hang_up();

  bool closed() const { return closed_; }
  const std::string& received() const { return raw_; }  // as sent, telnet and all
  const AnsiScreen& screen() const { return screen_; }
  // The options the door offered (WILL) and asked for (DO).
  const std::set<std::pair<int, int>>& commands() const { return commands_; }

 private:
  void take(const char* bytes, std::size_t n);

  int caller_fd_ = -1, door_fd_ = -1;
  bool closed_ = false;
  std::string raw_;
  AnsiScreen screen_;
  enum class State { data, iac, verb, sb, sb_iac } state_ = State::data;
  int verb_ = 0;
  std::set<std::pair<int, int>> commands_;
};

}  // namespace systest
