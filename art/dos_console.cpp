/*
 * Moves a cursor over a Piece and writes cells where it stands. The piece grows when a cell is
 * written, not when the cursor moves, so the cursor can stand below the last row. The flag
 * just_wrapped_ passes from write to line_feed, which notes the rows skipped after a full one.
 */
#include "art/dos_console.h"

#include <algorithm>

namespace artfmt {
namespace {

constexpr int columns = pc::text_columns;
constexpr int tab_width = 8;

}  // namespace

void DosConsole::move_to(int row, int column) {
  row_ = std::clamp(row, 1, max_piece_rows);
  col_ = std::clamp(column, 1, columns);
  just_wrapped_ = false;
}

bool DosConsole::write(std::uint8_t ch, std::uint8_t attr) {
  just_wrapped_ = false;
  if (row_ > max_piece_rows) return false;
  piece_.grow_to(row_);
  piece_.put(col_, row_, ch, attr);
  if (++col_ > columns) {
    col_ = 1;
    ++row_;
    just_wrapped_ = true;
  }
  return true;
}

// Leaves just_wrapped_ set, so that the LF of a CR LF still sees the wrap.
void DosConsole::carriage_return() {
  col_ = 1;
}

void DosConsole::line_feed() {
  // With row 1 just filled the cursor is on row 2, so a CR LF records 2 and goes on to 3.
  if (just_wrapped_ && col_ == 1) skipped_.push_back(row_);
  just_wrapped_ = false;
  row_ = std::min(row_ + 1, max_piece_rows + 1);
}

void DosConsole::tab() {
  just_wrapped_ = false;
  // From column 9 this gives 8 + 8 + 1 = 17, from column 73 it gives 81, which wraps.
  col_ = (col_ - 1) / tab_width * tab_width + tab_width + 1;
  if (col_ > columns) {
    col_ = 1;
    row_ = std::min(row_ + 1, max_piece_rows + 1);
  }
}

void DosConsole::clear_screen(std::uint8_t attr) {
  piece_.clear(0, static_cast<std::int64_t>(piece_.rows()) * columns, attr);
  move_to(1, 1);
}

void DosConsole::clear_to_end(std::uint8_t attr) {
  piece_.clear(static_cast<std::int64_t>(row_ - 1) * columns + (col_ - 1),
               static_cast<std::int64_t>(piece_.rows()) * columns, attr);
}

void DosConsole::clear_to_line_end(std::uint8_t attr) {
  if (row_ > piece_.rows()) return;
  piece_.clear(static_cast<std::int64_t>(row_ - 1) * columns + (col_ - 1),
               static_cast<std::int64_t>(row_) * columns, attr);
}

std::vector<int> DosConsole::rows_skipped_after_full_rows() const {
  std::vector<int> out;
  // A later cursor move may have filled the row. The bound comes first, as row_blank would read
  // outside the cells.
  for (int row : skipped_)
    if (row > piece_.rows() || piece_.row_blank(row)) out.push_back(row);
  return out;
}

}  // namespace artfmt
