// The drop file a BBS writes for a door: who the caller is, how they are
// connected and how long they may stay.  Two formats are read, told apart by
// their content:
//
// - DOOR32.SYS: 1 comm type (0 local, 1 serial, 2 telnet), 2 the comm handle
//   (here: an inherited socket descriptor or handle; -1 where the BBS has none to
//   hand over and gives the caller on standard input and output), 3 baud, 6 real name, 7 handle,
//   9 minutes left, 10 emulation (0 plain, 1 ANSI, more), 11 node.
// - DOOR.SYS: 1 "COMn:" ("COM0:" local), 2 baud, 4 node, 10 name, 19 minutes
//   left, 20 "GR" (ANSI) or "NG", 21 page length, 36 alias (when present).
//
// Nothing in the file is trusted: numbers out of range, names too long or
// holding control characters, a file too large and a plain-text caller are
// all refused with the reason.  The reader is pure: it looks at no
// descriptor (whether the handle is an open socket is the caller's check).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hosts::door {

enum class DropFormat { door32_sys, door_sys };

struct DropInfo {
  DropFormat format = DropFormat::door32_sys;
  bool local = false;      // the sysop at the BBS's own console
  bool telnet = false;     // DOOR32.SYS comm type 2
  int socket_fd = -1;      // the caller's telnet socket, -1: standard input and output
  std::uint32_t baud = 0;  // 0: unpaced
  std::string real_name;   // as written (CP437), may be empty
  std::string handle;      // the caller's alias, else the real name
  int minutes_left = 0;    // 1 and up
  int node = 0;
  int page_rows = 0;  // the caller's screen rows, 0 when not told
};

// Limits of what is taken from a drop file.
inline constexpr std::size_t max_drop_file_bytes = 16 * 1024;
inline constexpr std::size_t max_drop_name_bytes = 64;
inline constexpr std::uint32_t max_drop_baud = 4'000'000;
inline constexpr int max_drop_minutes = 9999;
inline constexpr int max_drop_node = 9999;
// A descriptor, or a Windows socket handle: a multiple of 4, above 65535 in
// a BBS with many handles open (a process holds up to 2^24 of them).
inline constexpr int max_drop_fd = 67'108'863;

// Reads `text` as either format into `out`; false with the reason in `error`.
bool parse_drop_file(std::string_view text, DropInfo& out, std::string* error);

}  // namespace hosts::door
