// The terminal host: the text page in any terminal, locally or over SSH.
//
// The terminal is put in raw mode on the alternate screen with automatic
// wrap off; only changed cells are sent.  Keys are decoded into PC
// keystrokes.  On every way out (normal end, run-time error, Ctrl+C,
// SIGTERM, SIGHUP, a crash) the terminal's settings are restored, and on a
// normal end the final 80 x 25 screen is left in the normal screen with the
// cursor where the program left it, as DOS left it on display.  CP437
// output is for BBS terminals: the page is drawn on the screen itself with
// wrap left on and nothing of xterm's asked for, the bottom right cell is
// never written, and the final screen stays as it is.
#pragma once

#include <memory>
#include <string>

#include "hosts/factory.h"
#include "pc/host.h"

namespace hosts {

std::unique_ptr<pc::Host> make_terminal_host(const HostOptions& options, std::string* error);

}  // namespace hosts
