// What a screen writer may send: the terminal's colours, its character set
// and the features it has.
#pragma once

namespace hosts::ansi {

enum class ColorMode {
  truecolor,  // 24-bit SGR colours
  c256,       // the nearest of the xterm 256-colour palette
  c16,        // the nearest of the 16 ANSI colours
  palette,    // the 16 ANSI colours redefined to the DAC's colours (text mode)
  mono,       // no colours: bold, reverse and blink; pictures as light and dark halves
};

// How palette mode redefines the terminal's 16 colours.
enum class PaletteStyle {
  osc4,           // OSC 4 ; n ; rgb:rr/gg/bb ST, put back with OSC 104
  linux_console,  // ESC ] P n rrggbb, put back with ESC ] R
};

struct WriterOptions {
  ColorMode colors = ColorMode::truecolor;
  // false: raw CP437 bytes and the ANSI of BBS terminals: 16 colours with
  // bold for bright, colours sent as changes, no cursor shapes.
  bool utf8 = true;
  PaletteStyle palette = PaletteStyle::osc4;
  bool cursor_visibility = true;  // the cursor is hidden and shown (DECTCEM)
  bool cursor_shape = true;       // and shaped (DECSCUSR)
  // Mode 13h in the terminal's 256 colours redefined to the DAC's entries
  // (OSC 4), each half cell naming its entry.
  bool graphics_palette = false;
  // The terminal repeats the last character (REP, CSI n b).
  bool repeat = false;
  // BBS output: a reset (SGR 0) gives light grey on black, as in DOS's ANSI
  // driver and BBS terminals, so that a change that puts bold or blink off
  // sends only the colours that differ from those ("\x1b[0m" back to light
  // grey).  Off: both colours follow every reset, whatever the terminal's
  // own colours.
  bool reset_to_light_grey = false;
};

// Whether pictures are drawn as DAC entries (the grid built indexed): by
// OSC 4, as the Linux console redefines only its 16 colours.
inline bool indexed_graphics(const WriterOptions& o) {
  return o.graphics_palette && o.utf8 && o.colors != ColorMode::mono &&
         o.palette == PaletteStyle::osc4;
}

// The mode a cell is drawn in (`graphics`: a picture's): palette mode shows
// pictures in the 16 colours, CP437 output has only the 16.
inline ColorMode cell_mode(const WriterOptions& o, bool graphics) {
  if (o.colors == ColorMode::mono) return ColorMode::mono;
  if (!o.utf8) return ColorMode::c16;
  if (graphics && o.colors == ColorMode::palette) return ColorMode::c16;
  return o.colors;
}

}  // namespace hosts::ansi
