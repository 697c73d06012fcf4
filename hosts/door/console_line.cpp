#include "hosts/door/console_line.h"

namespace hosts::door {

std::string console_line_refusal() {
  return {};  // a terminal is the caller's line, as a pty is; pipes are one too
}

bool caller_on_console() {
  return false;
}

std::unique_ptr<pc::Host> make_console_line_host(const HostOptions&, std::string* error) {
  if (error) *error = "a terminal is a byte line here: the door's channel serves it";
  return nullptr;
}

}  // namespace hosts::door
