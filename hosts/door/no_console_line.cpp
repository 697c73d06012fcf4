/*
 * Supplies the refusal for a local caller on the Windows console, naming the ways to run instead.
 */
#include "hosts/door/console_line.h"

namespace hosts::door {

std::string console_line_refusal() {
  return "the door does not take a local caller on the Windows console yet (give it the "
         "caller's socket, or standard input and output redirected; on the console itself "
         "run the program with --video=terminal)";
}

}  // namespace hosts::door
