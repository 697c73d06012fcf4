// The cursor of DOS's ANSI console driver over a piece of art: what the .ANS
// and .PCB readers drive.  A character written in column 80 moves the cursor
// to the start of the next row at once; CR goes to column 1, LF one row down,
// TAB to the next column after a multiple of 8 (from column 73 on: the next
// row's start, as a row written to its end wraps).  The page runs on below
// row 25, as the art renderers read a long piece; the cursor never leaves
// rows 1 to max_piece_rows + 1 nor columns 1 to 80, whatever a file asks.
#pragma once

#include <cstdint>
#include <vector>

#include "art/piece.h"

namespace artfmt {

class DosConsole {
 public:
  explicit DosConsole(Piece& piece) : piece_(piece) {}

  int row() const { return row_; }
  int column() const { return col_; }

  // Writes at the cursor and moves it on; false (nothing written) past the
  // last row a piece may have.
  bool write(std::uint8_t ch, std::uint8_t attr);
  void carriage_return();
  void line_feed();
  void tab();
  void up(int n) { move_to(row_ - n, col_); }
  void down(int n) { move_to(row_ + n, col_); }
  void right(int n) { move_to(row_, col_ + n); }
  void left(int n) { move_to(row_, col_ - n); }
  // Clamped to the piece's limits.
  void move_to(int row, int column);
  void save() { saved_row_ = row_, saved_col_ = col_; }
  void restore() { row_ = saved_row_, col_ = saved_col_; }
  void clear_screen(std::uint8_t attr);  // and home the cursor
  void clear_to_end(std::uint8_t attr);
  void clear_to_line_end(std::uint8_t attr);

  // The rows a CR LF (or LF) right after a full row passed over that were
  // left empty: the sign of a file written for a terminal that holds the wrap.
  std::vector<int> rows_skipped_after_full_rows() const;

 private:
  Piece& piece_;
  int row_ = 1, col_ = 1;
  int saved_row_ = 1, saved_col_ = 1;
  bool just_wrapped_ = false;  // the cursor stands where a full row's wrap put it
  std::vector<int> skipped_;
};

}  // namespace artfmt
