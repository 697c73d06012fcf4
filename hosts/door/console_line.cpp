#include "hosts/door/console_line.h"

namespace hosts::door {

std::string console_line_refusal() {
  return {};  // the terminal is the caller's line, as a pty is
}

}  // namespace hosts::door
