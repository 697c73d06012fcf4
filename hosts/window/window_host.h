// The window host: the emulated PC's screen in an SDL window, its keyboard
// and its sound.
//
// Frames are the renderer's pixels, shown at the monitor's 4:3 shape with
// nearest-neighbour scaling, letterboxed in a resizable window; Alt+Enter
// toggles full screen.  The window host sleeps in SDL's event wait while the
// program waits.  Closing the window is Ctrl+Break, and so is any signal that
// would end the process (window/signal_watch.h).  When the program ends the
// final screen stays up until a key, a close or such a signal (unless
// --no-hold).
#pragma once

#include <memory>
#include <string>

#include "hosts/factory.h"
#include "pc/host.h"

namespace hosts {

std::unique_ptr<pc::Host> make_window_host(const HostOptions& options, std::string* error);

}  // namespace hosts
