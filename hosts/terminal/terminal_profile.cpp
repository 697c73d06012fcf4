#include "hosts/terminal/terminal_profile.h"

#include <algorithm>
#include <cctype>

namespace hosts::terminal {

std::string refusal(const TermCaps& caps) {
  if (caps.known && !caps.cursor_addressing) {
    return "TERM=" + caps.name +
           " cannot place the cursor, which the terminal host needs; use --video=none, or run "
           "in a terminal that can (xterm, the Linux console, ...)";
  }
  return "";
}

namespace {

ColorMode automatic_colors(const TermCaps& caps, std::string_view colorterm) {
  const bool says_24bit = colorterm == "truecolor" || colorterm == "24bit";
  // No entry for TERM: a terminal emulator of today is the likely guess.
  if (!caps.known) return says_24bit ? ColorMode::truecolor : ColorMode::c16;
  // The Linux console: 16 colours, redefined through its own palette sequences.
  if (caps.linux_palette) return ColorMode::palette;
  if (caps.direct_color) return ColorMode::truecolor;
  if (caps.colors >= 8 && says_24bit) return ColorMode::truecolor;
  if (caps.colors >= 256) return ColorMode::c256;
  // Terminals whose entries give 8 colours (xterm, screen) take the bright
  // eight of the 16 as well.
  if (caps.colors >= 8) return ColorMode::c16;
  return ColorMode::mono;
}

ColorMode requested_colors(TerminalColors requested) {
  switch (requested) {
    case TerminalColors::truecolor:
      return ColorMode::truecolor;
    case TerminalColors::c256:
      return ColorMode::c256;
    case TerminalColors::c16:
      return ColorMode::c16;
    case TerminalColors::palette:
      return ColorMode::palette;
    case TerminalColors::automatic:
      break;
  }
  return ColorMode::truecolor;
}

}  // namespace

TerminalProfile choose_profile(const TermCaps& caps, std::string_view colorterm,
                               const TermAnswers& answers, TerminalColors requested, bool utf8) {
  TerminalProfile p;
  p.writer.utf8 = utf8;
  p.writer.colors = requested == TerminalColors::automatic ? automatic_colors(caps, colorterm)
                                                           : requested_colors(requested);
  const bool linux_console = caps.known && caps.linux_palette;
  p.writer.palette = linux_console ? PaletteStyle::linux_console : PaletteStyle::osc4;
  p.writer.cursor_visibility = !caps.known || caps.cursor_visibility;
  p.xterm_modes = !caps.known || (caps.colors >= 8 && !linux_console);
  p.writer.cursor_shape = p.xterm_modes;
  p.alternate_screen = !caps.known || caps.alternate_screen;
  p.kitty_keyboard = answers.kitty_keyboard;
  // CP437 output is for BBS terminals: the screen itself, nothing of xterm's.
  if (!utf8) {
    p.alternate_screen = p.xterm_modes = p.kitty_keyboard = false;
    p.writer.cursor_shape = false;
  }
  return p;
}

void ReplyScanner::feed(std::string_view bytes) {
  pending_ += bytes;
  std::size_t i = 0;
  while (i < pending_.size()) {
    // ESC [ ? digits and semicolons, then u (the kitty flags) or c (the
    // device attributes); anything else is the user's.  A reply cut short
    // by the read waits for the rest.
    static constexpr std::string_view intro = "\x1b[?";
    const std::string_view rest = std::string_view(pending_).substr(i);
    const std::size_t head = std::min(rest.size(), intro.size());
    if (rest.substr(0, head) != intro.substr(0, head)) {
      other_ += pending_[i++];
      continue;
    }
    std::size_t j = head;
    while (j < rest.size() && (std::isdigit(static_cast<unsigned char>(rest[j])) || rest[j] == ';'))
      ++j;
    if (j >= rest.size()) break;  // unfinished
    if (head == intro.size() && (rest[j] == 'u' || rest[j] == 'c')) {
      (rest[j] == 'u' ? kitty_ : attributes_) = true;
      i += j + 1;
    } else {
      other_ += pending_[i++];
    }
  }
  pending_.erase(0, i);
}

void ReplyScanner::flush() {
  other_ += pending_;
  pending_.clear();
}

}  // namespace hosts::terminal
