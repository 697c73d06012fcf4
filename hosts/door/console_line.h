// Whether the door can take its caller on the console it was started in
// (a local caller on the sysop's own screen): on a POSIX terminal it can;
// on the Windows console the door's output (ANSI) is not drawn yet (the
// console host draws there, for a run that is no door).  The choice is the
// build's (hosts/CMakeLists.txt): console_line.cpp or no_console_line.cpp.
#pragma once

#include <string>

namespace hosts::door {

// Empty when a caller on the console is served, else why not.
std::string console_line_refusal();

}  // namespace hosts::door
