// The door host: the text page for a BBS caller, over the socket the BBS
// (or socket activation) handed over, telnet or not (--door-telnet), or on
// standard input and output (a pty or pipes).
//
// Output is CP437 with the ANSI of BBS terminals, paced to the caller's
// baud; nothing asks for an alternate screen or a terminal's own features,
// and the final screen is left as the program left it.  No sound device is
// used (the caller cannot hear this machine).  A lost connection, the end
// of the caller's minutes or an idle caller end the run as Ctrl+Break does.
// The run's folder in the door directory keeps what the program wrote, and
// a line in door.log says who came and what came of it (those rules are
// door_session.h's).  A caller at a console that is no byte line (the
// Windows console) is the console host's, under the same rules
// (console_line.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "hosts/door/link.h"
#include "hosts/host_options.h"
#include "pc/host.h"

namespace hosts {

// Microseconds on the clock the door keeps its pace and the caller's time by.
using DoorClock = std::function<std::uint64_t()>;

std::unique_ptr<pc::Host> make_door_host(const HostOptions& options, std::string* error);
// The same on `link` (none: the drop file's connection), with `clock_us`
// (none: the steady clock; else a simulated one that the machine moves,
// and the host never sleeps).
std::unique_ptr<pc::Host> make_door_host(const HostOptions& options,
                                         std::unique_ptr<door::Link> link, DoorClock clock_us,
                                         std::string* error);

}  // namespace hosts
