// The exit codes of a run, one list for every runner (native and web) and
// host that tells them apart.  Besides these: 0 for a normal end, and the
// program's own codes (1, a DOS run-time error number: 2, 3, 4, 5, 101, 103,
// 123, 150).
#pragma once

namespace pc::exit_code {

// Bad input on the command line or in a key script, found before anything
// runs (and a bad input file a program's own option names).
inline constexpr int usage = 2;
// The port itself failed, or an output of the port (a recording, a
// snapshot) could not be written; clear of every DOS error number.
inline constexpr int internal = 70;
// Ctrl+Break, a closed window, an ending signal, the end of the key script
// or of all input.
inline constexpr int ctrl_break = 255;

}  // namespace pc::exit_code
