// How soon a door's caller sees a key echoed while the screen animates, on
// the real clock, with the caller's line simulated at `baud`.
#pragma once

#include <cstdint>

// Types `keys` keys into a form field while a prompt shimmers and prints
// the echo latencies (from the key to its letter reaching the caller) and
// how busy the line was.
int door_echo(std::uint32_t baud, int keys);
