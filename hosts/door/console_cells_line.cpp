#include "hosts/door/console_line.h"
#include "platform/terminal_device.h"

namespace hosts::door {

std::string console_line_refusal() {
  // The console for both, or neither (the caller's line redirected by the
  // BBS): keys from the console with the screen elsewhere, or the reverse,
  // reach no caller.
  if (platform::input_is_terminal() == platform::output_is_terminal()) return {};
  const bool input = platform::input_is_terminal();
  return std::string("standard ") + (input ? "output" : "input") + " is redirected but standard " +
         (input ? "input" : "output") +
         " is the console (a local caller needs the console on both; a caller on standard input "
         "and output needs both redirected)";
}

bool caller_on_console() {
  return platform::on_terminal();
}

}  // namespace hosts::door
