// Reads a terminal's capabilities from the terminfo database.
#pragma once

#include "hosts/terminal/terminal_profile.h"

namespace hosts::terminal {

// The entry for `term` (TERM; nullptr or "" when unset), as far as the
// terminal host uses it.
TermCaps read_terminfo(const char* term);

}  // namespace hosts::terminal
