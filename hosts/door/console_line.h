// Whether the door can take its caller on the console it was started in
// (a local caller on the sysop's own screen): on a POSIX terminal it can;
// the Windows edition has no console host to draw there yet.  The choice
// is the build's (hosts/CMakeLists.txt): console_line.cpp or
// no_console_line.cpp.
#pragma once

#include <string>

namespace hosts::door {

// Empty when a caller on the console is served, else why not.
std::string console_line_refusal();

}  // namespace hosts::door
