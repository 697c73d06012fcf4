// Turns grids of cells into terminal output, sending only what changed
// since the last draw: cursor moves, colour changes and glyphs.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "hosts/ansi/screen_model.h"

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
};

// The order of a draw that a budget may cut short: the cursor's row first,
// then the rows from the top; or on from where the last such draw stopped.
enum class DrawOrder { cursor_row_first, resume };

class ScreenWriter {
 public:
  explicit ScreenWriter(WriterOptions options = {}) : options_(options) {}

  // Appends to `out` what turns the terminal's screen from the last drawn
  // grid into `grid`, placed with its top left cell at 1-based (x0, y0).
  // With `max_bytes`, sends no more than that: it stops before the cell
  // that would go past it, with only the move to that cell when the move
  // fits.  The first move or the first cell's colours and glyph go even
  // when they do not fit (at most 8 and, in BBS output, 15 bytes).  The
  // cells go in `order`.  Returns false when cells are left to send; the
  // next draw goes on from what the terminal shows.
  bool draw(const Grid& grid, int x0, int y0, std::string& out,
            std::size_t max_bytes = static_cast<std::size_t>(-1),
            DrawOrder order = DrawOrder::cursor_row_first);
  // The next draw redraws every cell and sends its colours and cursor
  // afresh (after a resize, a clear or other output).
  void invalidate() {
    valid_ = false;
    cleared_ = false;
    style_.clear();
    bbs_known_ = false;
    cursor_known_ = false;
    shown_cursor_ = -1;
    dac_valid_ = false;
    pen_ = {};
    resume_row_ = resume_col_ = 0;
  }
  // Whether pictures are drawn as DAC entries (build the grid indexed).
  bool indexed_graphics() const {
    return options_.graphics_palette && options_.utf8 && options_.colors != ColorMode::mono;
  }
  // As invalidate, after clear_sequence() went out: the next draw sends
  // only cells that are not blank on black.
  void cleared() {
    invalidate();
    cleared_ = true;
  }
  // A terminal cell never written (1-based; 0: none): the bottom right one
  // of a terminal that scrolls when it is written.
  void set_unwritten_cell(int x, int y) {
    unwritten_x_ = x;
    unwritten_y_ = y;
  }
  // Clears the whole terminal to black: the monitor's colour around the
  // picture, whatever the terminal's own background.
  std::string clear_sequence() const;

  // Light text on black in the colours this terminal has, for the host's
  // own messages (after palette_reset, in palette mode).
  std::string message_style() const;
  // Puts back the terminal's own 16 colours where palette mode changed
  // them; "" when it did not.
  std::string palette_reset();

  // The whole grid as lines for the normal screen, ended by a colour reset.
  std::string plain_lines(const Grid& grid);

  const WriterOptions& options() const { return options_; }

 private:
  bool blank(const Cell& c) const;
  // Whether the terminal shows the two cells alike.
  bool looks_same(const Cell& a, const Cell& b, bool graphics) const;
  void style(const Cell& c, bool graphics, std::string& out);
  void bbs_style(const Cell& c, bool graphics, std::string& out);
  bool bbs_style_fits(const Cell& c, bool graphics) const;
  bool bbs_step(const Grid& grid, int x0, int y0, int tx, int ty, std::string& out);
  void move_to_cell(const Grid& grid, int x0, int y0, int tx, int ty, std::string& out);
  void write_cell(const Grid& grid, int x0, int y0, const Cell& c, int tx, int ty,
                  std::string& out);
  void glyph(const Cell& c, std::string& out) const;
  void palette_updates(const Grid& grid, std::string& out);
  // Pictures by DAC entry: cell (x, y) of the grid with the fewest bytes.
  void write_indexed_cell(const Grid& grid, int x0, int y0, int x, int y, std::string& out);
  void move_to(int x, int y, std::string& out);
  void put_glyph(std::uint32_t glyph, std::string& out);
  void flush_run(std::string& out);
  void palette_entry(int ansi, std::uint32_t rgb, std::string& out) const;
  // The mode a cell is drawn in: palette mode shows pictures in the 16
  // colours, CP437 output has only the 16.
  ColorMode mode_for(bool graphics) const;

  WriterOptions options_;
  Grid last_;
  bool valid_ = false;
  bool cleared_ = false;
  int unwritten_x_ = 0, unwritten_y_ = 0;
  int last_x0_ = 0, last_y0_ = 0;
  std::string style_;  // the SGR in force, as sent
  // The BBS colours in force: ANSI foreground 0..7 with bold, background 0..7.
  bool bbs_known_ = false;
  int bbs_fg_ = 7, bbs_bg_ = 0;
  bool bbs_bold_ = false, bbs_blink_ = false;
  std::uint32_t palette_sent_[16] = {};
  bool palette_valid_ = false;
  bool palette_changed_ = false;               // the terminal's colours are not its own
  std::array<std::uint32_t, 256> dac_sent_{};  // the 256 colours as sent for pictures
  bool dac_valid_ = false;
  bool dac_changed_ = false;  // the 256 colours are redefined for pictures
  // Cursor state as sent.
  bool cursor_known_ = false;
  int cur_x_ = -1, cur_y_ = -1;
  int shown_cursor_ = -1;  // -1 unknown, 0 hidden, 1 underline, 2 block
  // The colours in force for pictures by DAC entry, -1 unknown; `plain`:
  // no other attribute is on.
  struct Pen {
    int fg = -1, bg = -1;
    bool plain = false;
  } pen_;
  // Where the last draw that a budget cut short stopped.
  int resume_row_ = 0, resume_col_ = 0;
  // A glyph written and the times it is repeated, not yet sent.
  std::uint32_t run_glyph_ = 0;
  int run_count_ = 0;

  // What the terminal was last told of the cursor and the colours, to take
  // back a cell that is not sent after all.
  struct SentState {
    bool cursor_known, bbs_known, bbs_bold, bbs_blink;
    int cur_x, cur_y, bbs_fg, bbs_bg;
    std::string style;
    Pen pen;
  };
  SentState sent_state() const {
    return {cursor_known_, bbs_known_, bbs_bold_, bbs_blink_, cur_x_,
            cur_y_,        bbs_fg_,    bbs_bg_,   style_,     pen_};
  }
  void restore(const SentState& s) {
    cursor_known_ = s.cursor_known;
    bbs_known_ = s.bbs_known;
    bbs_bold_ = s.bbs_bold;
    bbs_blink_ = s.bbs_blink;
    cur_x_ = s.cur_x;
    cur_y_ = s.cur_y;
    bbs_fg_ = s.bbs_fg;
    bbs_bg_ = s.bbs_bg;
    style_ = s.style;
    pen_ = s.pen;
  }
};

// The nearest xterm-256 colour and the nearest of the 16 VGA text colours.
int nearest_256(std::uint32_t rgb);
int nearest_16(std::uint32_t rgb);
// Whether a colour shows as lit on a terminal without colours.
bool lit(std::uint32_t rgb);

}  // namespace hosts::ansi
