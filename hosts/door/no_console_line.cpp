#include "hosts/door/console_line.h"

namespace hosts::door {

std::string console_line_refusal() {
  return "a local caller on the Windows console needs the console host, which this build "
         "does not have yet (run the door with the caller's socket, or with standard input "
         "and output redirected)";
}

}  // namespace hosts::door
