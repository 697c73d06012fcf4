// Choosing a host for a run.
#pragma once

#include <memory>
#include <string>

#include "hosts/host_options.h"
#include "pc/host.h"

namespace hosts {

// The host for `options.video`; automatic is a window with a display, else a
// terminal on a tty (refused, as --video=terminal is, where TERM names a
// terminal that cannot place the cursor), else none.  Returns nullptr with a reason in `error`
// when the requested host cannot run here.  A host made here is one for a
// program's run: it takes over the process's signals its own way (the
// headless host ends the run at the next wait on SIGINT, SIGTERM, SIGHUP
// and the other signals of platform/signals.h).
std::unique_ptr<pc::Host> make_host(const HostOptions& options, std::string* error);

// Made by the window and terminal hosts' own files (the window host only
// where it is built, BBS_HAVE_WINDOW).  Return nullptr with a reason in
// `error` when they cannot run here (no display, not a terminal).
std::unique_ptr<pc::Host> make_window_host(const HostOptions& options, std::string* error);
std::unique_ptr<pc::Host> make_terminal_host(const HostOptions& options, std::string* error);
// Why the terminal host refuses the terminal TERM names ("" when it takes it).
std::string terminal_refusal();

}  // namespace hosts
