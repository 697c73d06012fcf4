// The door's caller on the console it was started in: a local caller (the
// sysop, a BBS's local logon), or the BBS's console as the caller's line.
// On a POSIX terminal that console is a byte line, as a pty is, and the
// door's Channel serves it (console_line.cpp).  The Windows console is a
// console of cells: there the caller is the console host's, its cells and
// keys under the door's rules (console_cells_line.cpp, and
// make_console_line_host in hosts/console/console_host.cpp).  The choice is
// the build's (hosts/CMakeLists.txt).
#pragma once

#include <memory>
#include <string>

#include "hosts/host_options.h"
#include "pc/host.h"

namespace hosts::door {

// Why a caller on standard input and output cannot be served here, or "".
std::string console_line_refusal();

// Whether a caller on standard input and output is at a console of cells
// (the console host's), not on a byte line.
bool caller_on_console();

// The host for a caller_on_console(): null with the reason when the console
// cannot be had.
std::unique_ptr<pc::Host> make_console_line_host(const HostOptions& options, std::string* error);

}  // namespace hosts::door
