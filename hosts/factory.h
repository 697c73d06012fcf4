// Choosing a host for a run.
#pragma once

#include <memory>
#include <string>

#include "pc/host.h"

namespace hosts {

struct HostOptions {
  std::string video = "auto";  // auto | window | terminal | none
  std::string title;           // the program's name, for the window
  bool live_input = true;      // false when a key script drives the keyboard
  // Window host
  int scale = 0;           // 0: fit the desktop
  bool no_hold = false;    // end at once instead of keeping the final screen
  bool eight_dot = false;  // 8-dot text cells
  // Terminal host
  std::string colors = "auto";   // auto | 24bit | 256 | 16 | palette
  std::string charset = "utf8";  // utf8 | cp437
};

// The host for `options.video`; "auto" is a window with a display, else a
// terminal on a tty, else none.  Returns nullptr with a reason in `error`
// when the requested host cannot run here.
std::unique_ptr<pc::Host> make_host(const HostOptions& options, std::string* error);

// Made by the window and terminal hosts' own files (the window host only
// where it is built, BBS_HAVE_WINDOW).  Return nullptr with a reason in
// `error` when they cannot run here (no display, not a terminal).
std::unique_ptr<pc::Host> make_window_host(const HostOptions& options, std::string* error);
std::unique_ptr<pc::Host> make_terminal_host(const HostOptions& options, std::string* error);

}  // namespace hosts
