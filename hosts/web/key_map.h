// The browser's keyboard events as PC keystrokes.
//
// A key-down event carries both the physical key (KeyboardEvent.code, which
// this file's table turns into the PC key, so that the keypad's minus and
// plus stay apart from - and +) and the layout's character
// (KeyboardEvent.key, which gives the CP437 character).  What the key means
// is hosts/key_policy.h's; full screen (F11, Alt+Enter) is the page's own
// and never reaches here.  Keys the browser needs for itself (reload,
// developer tools, closing the tab, shift keys) are left to it.  Text from an input method or the
// on-screen text field arrives as text and becomes keystrokes character by character.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "hosts/key_policy.h"
#include "hosts/keystroke.h"

namespace hosts::web {

// The keystrokes for one key-down event (empty when the key is the
// browser's or a shift key).  The page keeps the event from the browser
// exactly when this is not empty.
std::vector<Keystroke> map_key(std::string_view code, std::string_view key, KeyModifiers mods);

// The keystrokes for typed UTF-8 text: each character CP437 has, with the
// US-layout key that types it; characters CP437 lacks are dropped.
std::vector<Keystroke> map_text(std::string_view utf8);

}  // namespace hosts::web
