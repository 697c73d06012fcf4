// What both backends' terminal_device.cpp share: the state open() saves and
// restore() reads (from a signal handler, or a thread the system runs a
// handler on), and the leave bytes.  One terminal per process.
#pragma once

#include <string_view>

namespace platform::terminal_state {

extern bool have_saved;  // the settings were read by open()
extern bool raw;         // raw mode was set since
extern bool drop_input;  // Options::drop_input_on_leave

// The bytes TerminalDevice::set_leave_bytes last set (none while it sets
// them).
std::string_view leave_bytes();

}  // namespace platform::terminal_state
