// Turns grids of cells into terminal output, sending only what changed
// since the last draw: cursor moves, colour changes (through the pen) and
// glyphs, in runs, within a budget of bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "hosts/ansi/pen.h"
#include "hosts/ansi/screen_model.h"
#include "hosts/ansi/writer_options.h"

namespace hosts::ansi {

// The order of a draw that a budget may cut short: the cursor's row first,
// then the rows from the top; or on from where the last such draw stopped.
enum class DrawOrder { cursor_row_first, resume };

class ScreenWriter {
 public:
  explicit ScreenWriter(WriterOptions options = {}) : options_(options), pen_(options) {}

  // Appends to `out` what turns the terminal's screen from the last drawn
  // grid into `grid`, placed with its top left cell at 1-based (x0, y0).
  // With `max_bytes`, sends no more than that: it stops before the
  // sequence that would go past it (a cell's move, its colour
  // change, its glyph), and the next draw goes on from there.  The first
  // sequence goes even when it does not fit (at most 8 bytes for a move, 14
  // for a BBS colour change).  The cells go in `order`.  Returns false when cells are left to send;
  // the next draw goes on from what the terminal shows.
  bool draw(const Grid& grid, int x0, int y0, std::string& out,
            std::size_t max_bytes = static_cast<std::size_t>(-1),
            DrawOrder order = DrawOrder::cursor_row_first);
  // The next draw redraws every cell and sends its colours and cursor
  // afresh (after a resize, a clear or other output).
  void invalidate() {
    valid_ = false;
    cleared_ = false;
    pen_.forget();
    cursor_known_ = false;
    shown_cursor_ = -1;
    resume_row_ = resume_col_ = 0;
  }
  // Whether pictures are drawn as DAC entries (build the grid indexed).
  bool indexed_graphics() const { return ansi::indexed_graphics(options_); }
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
  std::string clear_sequence() const { return pen_.clear_sequence(); }

  // Light text on black in the colours this terminal has, for the host's
  // own messages (after palette_reset, in palette mode).
  std::string message_style() const { return pen_.message_style(); }
  // Puts back the terminal's own 16 colours where palette mode changed
  // them; "" when it did not.
  std::string palette_reset() { return pen_.palette_reset(); }

  // The whole grid as lines for the normal screen, ended by a colour reset.
  std::string plain_lines(const Grid& grid);

  const WriterOptions& options() const { return options_; }

 private:
  // Whether the terminal shows the two cells alike.
  bool looks_same(const Cell& a, const Cell& b, bool graphics) const;
  bool bbs_step(const Grid& grid, int x0, int y0, int tx, int ty, std::string& out);
  void move_to_cell(const Grid& grid, int x0, int y0, int tx, int ty, std::string& out);
  void write_cell(const Grid& grid, int x0, int y0, const Cell& c, int tx, int ty,
                  std::string& out);
  // As write_cell, a sequence at a time while the draw begun at `start`
  // stays within `max_bytes`; true when the whole cell went.
  bool write_cell_within(const Grid& grid, int x0, int y0, const Cell& c, int tx, int ty,
                         std::string& out, std::size_t start, std::size_t max_bytes);
  void glyph(const Cell& c, std::string& out) const;
  // Pictures by DAC entry: cell (x, y) of the grid with the fewest bytes.
  void write_indexed_cell(const Grid& grid, int x0, int y0, int x, int y, std::string& out);
  void move_to(int x, int y, std::string& out);
  void put_glyph(std::uint32_t glyph, std::string& out);
  void flush_run(std::string& out);

  WriterOptions options_;
  Pen pen_;
  Grid last_;
  bool valid_ = false;
  bool cleared_ = false;
  int unwritten_x_ = 0, unwritten_y_ = 0;
  int last_x0_ = 0, last_y0_ = 0;
  // Cursor state as sent.
  bool cursor_known_ = false;
  int cur_x_ = -1, cur_y_ = -1;
  int shown_cursor_ = -1;  // -1 unknown, 0 hidden, 1 underline, 2 block
  // Where the last draw that a budget cut short stopped.
  int resume_row_ = 0, resume_col_ = 0;
  // A glyph written and the times it is repeated, not yet sent.
  std::uint32_t run_glyph_ = 0;
  int run_count_ = 0;

  // What the terminal was last told of the cursor and the colours, to take
  // back a cell that is not sent after all.
  struct SentState {
    bool cursor_known;
    int cur_x, cur_y;
    Pen::Sgr sgr;
  };
  SentState sent_state() const { return {cursor_known_, cur_x_, cur_y_, pen_.sent()}; }
  void restore(const SentState& s) {
    cursor_known_ = s.cursor_known;
    cur_x_ = s.cur_x;
    cur_y_ = s.cur_y;
    pen_.restore(s.sgr);
  }
};

}  // namespace hosts::ansi
