/*
 * Builds the notice drawn while the terminal is too small. too_small_screen takes the wrapped text
 * from too_small_lines and places it row by row between the writer's colour setup and a final
 * attribute reset.
 */
#include "hosts/terminal/too_small.h"

#include <algorithm>

namespace hosts::terminal {

std::vector<std::string> too_small_lines(int cols, int rows) {
  const std::string message = "This program needs a terminal of 80 x 25; this one is " +
                              std::to_string(cols) + " x " + std::to_string(rows) +
                              ". Enlarge it to go on (Ctrl+C ends).";
  std::vector<std::string> lines;
  std::string line;
  auto flush = [&] {
    // Lines beyond the screen's height are dropped here, so the loop can go on to the message's
    // end unchecked.
    if (static_cast<int>(lines.size()) < rows) lines.push_back(line);
    line.clear();
  };
  std::size_t i = 0;
  while (i < message.size()) {
    std::size_t j = message.find(' ', i);
    if (j == std::string::npos) j = message.size();
    std::string word = message.substr(i, j - i);
    // The 1 is the joining space: at 10 columns "This" and "program" need 4 + 1 + 7 = 12, so
    // "This" goes out alone.
    if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > cols) flush();
    if (static_cast<int>(word.size()) > cols)
      word.resize(static_cast<std::size_t>(std::max(cols, 1)));
    line += (line.empty() ? "" : " ") + word;
    i = j + 1;
  }
  flush();
  return lines;
}

std::string too_small_screen(ansi::ScreenWriter& writer, int cols, int rows) {
  std::string out = writer.palette_reset() + writer.clear_sequence();
  if (writer.options().cursor_visibility) out += "\x1b[?25l";
  out += writer.message_style();
  // Cursor addresses count from 1.
  int row = 1;
  for (const std::string& line : too_small_lines(cols, rows))
    out += "\x1b[" + std::to_string(row++) + ";1H" + line;
  return out + "\x1b[0m";
}

}  // namespace hosts::terminal
