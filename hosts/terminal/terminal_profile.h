// What a terminal can show and how it is asked for it, decided from its
// terminfo entry, COLORTERM, the --colors choice and the terminal's answers
// to the queries sent at the start.  Pure: the host reads the inputs.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "hosts/ansi/screen_writer.h"
#include "hosts/host_options.h"

namespace hosts::terminal {

using ansi::ColorMode;
using ansi::PaletteStyle;
using ansi::WriterOptions;

// What the terminfo entry for TERM says.
struct TermCaps {
  std::string name;                // TERM as given ("" when unset)
  bool known = false;              // an entry was found for it
  bool cursor_addressing = false;  // cup
  int colors = -1;                 // colors#, -1 when absent
  bool direct_color = false;       // the RGB flag, or 2^24 colours
  bool alternate_screen = false;   // smcup
  bool cursor_visibility = false;  // civis
  bool linux_palette = false;      // initc is the Linux console's ESC ] P
  bool redefinable = false;        // ccc or initc: the colours can be redefined
  bool repeat = false;             // rep: the last character repeated
};

// What the terminal answered.
struct TermAnswers {
  bool kitty_keyboard = false;                // a reply to CSI ? u
  bool sixel = false;                         // 4 among the primary device attributes
  bool kitty_graphics = false;                // an OK to the kitty graphics query
  int cell_width_px = 0, cell_height_px = 0;  // CSI 16 t, 0 when unanswered
  int area_width_px = 0, area_height_px = 0;  // CSI 14 t
  int cursor_style = -1;                      // DECSCUSR's number (DECRQSS SP q), -1 unknown
};

// How mode 13h reaches the screen.
enum class PictureOutput { cells, sixel, kitty };

struct TerminalProfile {
  WriterOptions writer;  // colours, palette style, cursor control
  bool alternate_screen = false;
  bool xterm_modes = false;  // xterm's private modes (NumLock keypad, cursor shape)
  bool kitty_keyboard = false;
  PictureOutput pictures = PictureOutput::cells;
  int cursor_style = -1;  // put back on the way out where shapes are sent
};

// Why the terminal host cannot run on this terminal, or "" when it can.
std::string refusal(const TermCaps& caps);

// The profile for a terminal that can run the host.  `requested` is the
// --colors choice; automatic leaves the colours to TERM and COLORTERM.
TerminalProfile choose_profile(const TermCaps& caps, std::string_view colorterm,
                               const TermAnswers& answers, TerminalColors requested, bool utf8,
                               TerminalGraphics graphics = TerminalGraphics::cells);

// Whether the start's queries ask about images (not where the answer is
// known, nor on the Linux console, which would show the kitty query).
bool asks_about_images(const TermCaps& caps, TerminalGraphics graphics);

// Whether the terminal is a multiplexer's pane (tmux, screen): `tmux_env`
// and `sty_env` are TMUX and STY.
bool in_multiplexer(const TermCaps& caps, std::string_view tmux_env, std::string_view sty_env);

// The queries sent at the start: the kitty keyboard flags; the kitty
// graphics query (not in a multiplexer, which takes it for a title), the
// cell and text area sizes in pixels where images are asked about; the
// cursor style where shapes can be sent; last the primary device
// attributes, which every terminal answers: its reply ends the wait.
std::string start_queries(const TermCaps& caps, TerminalGraphics graphics, bool multiplexer);

// The replies a terminal sends to the start's queries (CSI ? u, the kitty
// graphics answer, the sizes, DCS 1 $ r N SP q, then the primary device
// attributes CSI c, whose reply ends the wait), taken out
// of the bytes read while waiting.  Anything else read (keys typed ahead)
// is kept in `other` for the key decoder.
class ReplyScanner {
 public:
  void feed(std::string_view bytes);
  // The bytes held back as a possible start of a reply go to `other`.
  void flush();

  bool kitty_keyboard() const { return kitty_; }
  // What the answers said about images and sizes.
  void fill(TermAnswers& answers) const;
  bool attributes_seen() const { return attributes_; }
  std::string take_other() { return std::exchange(other_, {}); }

 private:
  std::string pending_;
  std::string other_;
  bool kitty_ = false;
  bool attributes_ = false;
  bool sixel_ = false, kitty_graphics_ = false;
  int cursor_style_ = -1;
  int cell_w_ = 0, cell_h_ = 0, area_w_ = 0, area_h_ = 0;
};

}  // namespace hosts::terminal
