// SDL's scancodes (USB HID usages) as the PC keyboard's keys: the window's
// table from its device's codes (what a key means is hosts/key_policy.h).
#pragma once

#include "hosts/key_policy.h"

namespace hosts::window {

PcKey pc_key_for_sdl(int sdl_scancode);

}  // namespace hosts::window
