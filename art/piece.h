// A piece of text art as the readers find it: 80 columns and as many rows as
// the file fills (25 at least, the screen), and the step from a piece to the
// 25 rows of a screen.  Every position a reader computes is kept within
// max_piece_rows, so that no count in a file can make the arithmetic of a
// cell's place overflow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/types.h"

namespace artfmt {

inline constexpr int max_piece_rows = 10000;
// A cell never written: a space in light grey on black.
inline constexpr std::uint8_t blank_attr = 0x07;

// Rows FIRST to LAST (1-based, inclusive) of a taller piece; first == 0 for
// none chosen.
struct RowRange {
  int first = 0;
  int last = 0;
  bool chosen() const { return first != 0; }
};

class Piece {
 public:
  Piece();  // 25 rows of spaces in light grey on black

  int rows() const { return rows_; }
  // Grows the piece to `row` rows (at most max_piece_rows).
  void grow_to(int row);
  // `row` 1..rows(), `column` 1..80.
  void put(int column, int row, std::uint8_t ch, std::uint8_t attr);
  std::uint8_t char_at(int column, int row) const;
  std::uint8_t attr_at(int column, int row) const;
  // Whether a row is still as a fresh piece has it (spaces, light grey on black).
  bool row_blank(int row) const;
  // Cells [from, to) counted from the first cell of row 1, within the piece.
  void clear(std::int64_t from_cell, std::int64_t to_cell, std::uint8_t attr);

  // The cells of `count` rows from `first` (1-based).
  void copy_rows(int first, int count, std::uint8_t* out) const;
  // The whole piece, row after row.
  void assign(const std::uint8_t* cells, int rows);

 private:
  static std::size_t at(int column, int row);
  int rows_ = pc::text_rows;
  std::vector<std::uint8_t> cells_;
};

// The screen of a piece: its 25 rows, or the chosen ones.  A taller piece
// without a choice, or a choice that is not 25 of its rows, throws ArtError
// naming `file` (at `line`, `column` where given) and the option that chooses.
pc::TextScreen screen_of(const Piece& piece, RowRange rows, const std::string& file, int line = 0,
                         int column = 0);

// "FIRST-LAST" (rows 1 to max_piece_rows) into `out`; false for other text.
bool parse_row_range(const std::string& text, RowRange* out);

// The warning for iCE colours, if the screen uses attribute bit 7 in a cell.
void warn_ice_colours(const pc::TextScreen& cells, const std::string& file,
                      std::vector<std::string>& warnings);

}  // namespace artfmt
