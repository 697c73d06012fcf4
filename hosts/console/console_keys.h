// The console's key events as keystrokes: the console's table from its
// virtual-key codes to PC keys, and the character it reports where a key
// types one (what a key means is hosts/key_policy.h).  Plain C++: the
// virtual-key codes are the system's published numbers.
#pragma once

#include <cstdint>
#include <vector>

#include "hosts/key_policy.h"
#include "hosts/keystroke.h"
#include "platform/console_device.h"

namespace hosts::console {

// `enhanced`: the console's flag for the grey keys (arrows, Home, keypad
// Enter and /, right Ctrl and Alt) apart from the keypad's.
PcKey pc_key_for_virtual_key(std::uint16_t virtual_key, bool enhanced);

// The keystrokes one key event gives, its repeats included.  The console's
// break (Ctrl+C, Ctrl+Break) is the control handler's: it gives none here,
// nor does Alt+Enter (the console's own).  A character composed with Alt
// and the keypad comes with the Alt key's release.
void keystrokes_of(const platform::ConsoleKeyEvent& event, std::vector<Keystroke>& out);

}  // namespace hosts::console
