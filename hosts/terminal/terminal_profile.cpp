#include "hosts/terminal/terminal_profile.h"

#include <algorithm>
#include <cctype>
#include <vector>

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
                               const TermAnswers& answers, TerminalColors requested, bool utf8,
                               TerminalGraphics graphics) {
  TerminalProfile p;
  p.writer.utf8 = utf8;
  p.writer.colors = requested == TerminalColors::automatic ? automatic_colors(caps, colorterm)
                                                           : requested_colors(requested);
  const bool linux_console = caps.known && caps.linux_palette;
  p.writer.palette = linux_console ? PaletteStyle::linux_console : PaletteStyle::osc4;
  // Pictures by DAC entry where the 256 colours can be redefined: asked
  // for, or where the entry says so (xterm's entries that lack the flag
  // still can).
  const bool xterm_like = caps.name.starts_with("xterm");
  if (requested == TerminalColors::palette)
    p.writer.graphics_palette = !linux_console;
  else if (requested == TerminalColors::automatic)
    p.writer.graphics_palette =
        caps.known && !caps.linux_palette &&
        ((caps.colors >= 256 && caps.redefinable) || (xterm_like && caps.colors >= 8));
  p.writer.repeat = caps.known && caps.repeat;
  p.writer.cursor_visibility = !caps.known || caps.cursor_visibility;
  p.xterm_modes = !caps.known || (caps.colors >= 8 && !linux_console);
  // The cursor's shape only where the terminal said what it was, to be
  // put back as it was.
  p.cursor_style = answers.cursor_style;
  p.writer.cursor_shape = p.xterm_modes && answers.cursor_style >= 0;
  p.alternate_screen = !caps.known || caps.alternate_screen;
  p.kitty_keyboard = answers.kitty_keyboard;
  switch (graphics) {
    case TerminalGraphics::sixel:
      p.pictures = PictureOutput::sixel;
      break;
    case TerminalGraphics::kitty:
      p.pictures = PictureOutput::kitty;
      break;
    case TerminalGraphics::cells:
      break;
    case TerminalGraphics::automatic:
      if (utf8 && answers.kitty_graphics) {
        p.pictures = PictureOutput::kitty;
      } else if (utf8 && answers.sixel) {
        p.pictures = PictureOutput::sixel;
      }
      break;
  }
  // CP437 output is for BBS terminals: the screen itself, nothing of xterm's.
  if (!utf8) {
    p.alternate_screen = p.xterm_modes = p.kitty_keyboard = false;
    p.writer.cursor_shape = false;
  }
  return p;
}

bool asks_about_images(const TermCaps& caps, TerminalGraphics graphics) {
  return graphics != TerminalGraphics::cells && caps.name != "linux" && !caps.linux_palette;
}

bool in_multiplexer(const TermCaps& caps, std::string_view tmux_env, std::string_view sty_env) {
  return !tmux_env.empty() || !sty_env.empty() || caps.name.starts_with("tmux") ||
         caps.name.starts_with("screen");
}

std::string start_queries(const TermCaps& caps, TerminalGraphics graphics, bool multiplexer) {
  std::string s = "\x1b[?u";
  if (asks_about_images(caps, graphics)) {
    if (!multiplexer) s += "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
    s += "\x1b[16t\x1b[14t";
  }
  // DECRQSS: as the shapes are asked for (an entry with xterm's modes).
  const bool shapes = !caps.known || (caps.colors >= 8 && !caps.linux_palette);
  if (shapes) s += "\x1bP$q q\x1b\\";
  return s + "\x1b[c";
}

void ReplyScanner::fill(TermAnswers& answers) const {
  answers.kitty_keyboard = kitty_;
  answers.sixel = sixel_;
  answers.kitty_graphics = kitty_graphics_;
  answers.cursor_style = cursor_style_;
  answers.cell_width_px = cell_w_;
  answers.cell_height_px = cell_h_;
  answers.area_width_px = area_w_;
  answers.area_height_px = area_h_;
}

namespace {

std::vector<int> parameters(std::string_view s) {
  std::vector<int> v(1, 0);
  for (char c : s) {
    if (c == ';') {
      v.push_back(0);
    } else {
      v.back() = std::min(v.back() * 10 + (c - '0'), 1 << 20);
    }
  }
  return v;
}

}  // namespace

void ReplyScanner::feed(std::string_view bytes) {
  pending_ += bytes;
  std::size_t i = 0;
  while (i < pending_.size()) {
    const std::string_view rest = std::string_view(pending_).substr(i);
    if (rest[0] != '\x1b') {
      other_ += pending_[i++];
      continue;
    }
    if (rest.size() < 2) break;  // unfinished
    // ESC _ G ... ESC \: the kitty graphics answer.
    if (rest.substr(0, 3) == "\x1b_G" || rest == "\x1b_") {
      const std::size_t end = rest.find("\x1b\\");
      if (end == std::string_view::npos) break;
      if (rest.substr(0, end).find(";OK") != std::string_view::npos) kitty_graphics_ = true;
      i += end + 2;
      continue;
    }
    // ESC P 1 $ r N SP q ESC \: the cursor style (0 $ r: not known).
    if (rest[1] == 'P') {
      const std::size_t end = rest.find("\x1b\\");
      if (end == std::string_view::npos) break;
      const std::string_view body = rest.substr(2, end - 2);
      if (body.starts_with("1$r") && body.ends_with(" q") && body.size() > 5) {
        const std::string_view n = body.substr(3, body.size() - 5);
        if (std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
            n.size() <= 2)
          cursor_style_ = parameters(n)[0];
      }
      i += end + 2;
      continue;
    }
    // ESC [ ? digits and semicolons, then u (the kitty flags) or c (the
    // device attributes); ESC [ digits and semicolons t (the sizes);
    // anything else is the user's.  A reply cut short by the read waits for
    // the rest.
    if (rest[1] != '[') {
      other_ += pending_[i++];
      continue;
    }
    const bool private_mark = rest.size() > 2 && rest[2] == '?';
    std::size_t j = private_mark ? 3 : 2;
    while (j < rest.size() && (std::isdigit(static_cast<unsigned char>(rest[j])) || rest[j] == ';'))
      ++j;
    if (j >= rest.size()) break;  // unfinished
    const std::vector<int> p =
        parameters(rest.substr(private_mark ? 3 : 2, j - (private_mark ? 3 : 2)));
    if (private_mark && rest[j] == 'u') {
      kitty_ = true;
    } else if (private_mark && rest[j] == 'c') {
      attributes_ = true;
      sixel_ = std::find(p.begin() + 1, p.end(), 4) != p.end();
    } else if (!private_mark && rest[j] == 't' && p.size() == 3 && (p[0] == 4 || p[0] == 6)) {
      (p[0] == 4 ? area_h_ : cell_h_) = p[1];
      (p[0] == 4 ? area_w_ : cell_w_) = p[2];
    } else {
      other_ += pending_[i++];
      continue;
    }
    i += j + 1;
  }
  pending_.erase(0, i);
}

void ReplyScanner::flush() {
  other_ += pending_;
  pending_.clear();
}

}  // namespace hosts::terminal
