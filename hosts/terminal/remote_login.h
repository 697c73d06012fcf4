// Whether the program runs in a remote login (SSH), where this machine is
// not where the user sits: its sound device is not the user's.
#pragma once

#include <cstdlib>

namespace hosts::terminal {

inline bool over_ssh() {
  for (const char* name : {"SSH_CONNECTION", "SSH_CLIENT", "SSH_TTY"}) {
    const char* v = std::getenv(name);
    if (v && *v) return true;
  }
  return false;
}

}  // namespace hosts::terminal
