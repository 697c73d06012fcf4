// The screen shown instead of the text page while the terminal is smaller
// than 80 x 25.
#pragma once

#include <string>
#include <vector>

#include "hosts/ansi/screen_writer.h"

namespace hosts::terminal {

// The message's lines for a screen of `cols` x `rows` cells: wrapped at
// the words, each word cut to the width, at most `rows` lines.
std::vector<std::string> too_small_lines(int cols, int rows);

// The bytes that clear the terminal and show the message for a terminal of
// `cols` x `rows`, in explicit colours (the terminal's own are put back
// first where palette mode changed them) and reset after: readable on any
// terminal's default colours.  The message is wrapped by hand (the
// terminal's own wrap is off) and cut to the rows there are.
std::string too_small_screen(ansi::ScreenWriter& writer, int cols, int rows);

}  // namespace hosts::terminal
