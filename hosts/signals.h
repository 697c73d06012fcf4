// The signals of a program's run, as every host takes them.  A signal whose
// default action would end the process either ends the run the normal way
// (guards run, terminal restored, recording closed, exit code 255) or is
// ignored where the failure it stands for is better seen where it happens.
#pragma once

#include <csignal>
#include <span>

namespace hosts {

// The signals a host turns into the end of the run, as Ctrl+Break (the
// real-time signals among them).
std::span<const int> ending_signals();

// SIGPIPE and SIGXFSZ are ignored: a write to a pipe nobody reads, or past
// the file-size limit, then fails with EPIPE or EFBIG where it is made and
// is reported there.  Called once, before any output is opened.
void ignore_write_signals();

// Noted by every host's handler for an ending signal, and never cleared: a
// write that would wait for ever (a terminal or a pipe that stopped reading)
// gives up once it is set.  note_ending_signal() is async-signal-safe.
void note_ending_signal();
bool ending_signal_noted();

}  // namespace hosts
