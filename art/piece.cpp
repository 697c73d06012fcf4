/*
 * Stores a piece of art as one flat run of character and attribute bytes, and cuts a screen's 25
 * rows out of it. Writers grow the piece first and then put cells into it; screen_of copies the
 * rows out at the end. A row range given as text passes through parse_row_range, which checks its
 * form, and then screen_of, which checks it against the piece.
 */
#include "art/piece.h"

#include <algorithm>
#include <charconv>

#include "art/error.h"

namespace artfmt {
namespace {

constexpr int columns = pc::text_columns;

std::string rows_option_hint() {
  return "choose 25 of them with screentool's --rows=FIRST-LAST";
}

}  // namespace

Piece::Piece() : cells_(static_cast<std::size_t>(pc::text_page_bytes)) {
  for (std::size_t i = 0; i < cells_.size(); i += 2) cells_[i] = ' ', cells_[i + 1] = blank_attr;
}

// Byte offset of a cell's character, with its attribute one byte further. Column 80 of row 25 is
// (24 * 80 + 79) * 2 = 3998.
std::size_t Piece::at(int column, int row) {
  return (static_cast<std::size_t>(row - 1) * columns + static_cast<std::size_t>(column - 1)) * 2;
}

// Never shrinks the piece. A row above the limit is cut to max_piece_rows without an error, so a
// caller has to check the limit itself before it puts a cell there.
void Piece::grow_to(int row) {
  row = std::min(row, max_piece_rows);
  if (row <= rows_) return;
  const std::size_t old = cells_.size();
  cells_.resize(static_cast<std::size_t>(row) * pc::text_row_bytes);
  for (std::size_t i = old; i < cells_.size(); i += 2) cells_[i] = ' ', cells_[i + 1] = blank_attr;
  rows_ = row;
}

// The position is not checked: the row must exist already, which callers ensure with grow_to.
void Piece::put(int column, int row, std::uint8_t ch, std::uint8_t attr) {
  const std::size_t i = at(column, row);
  cells_[i] = ch;
  cells_[i + 1] = attr;
}

std::uint8_t Piece::char_at(int column, int row) const {
  return cells_[at(column, row)];
}
std::uint8_t Piece::attr_at(int column, int row) const {
  return cells_[at(column, row) + 1];
}

bool Piece::row_blank(int row) const {
  for (int c = 1; c <= columns; ++c)
    if (char_at(c, row) != ' ' || attr_at(c, row) != blank_attr) return false;
  return true;
}

void Piece::clear(std::int64_t from_cell, std::int64_t to_cell, std::uint8_t attr) {
  // Both ends are clamped to the cells that exist, so a range that starts below the last row
  // clears nothing and the piece does not grow.
  const std::int64_t cells = static_cast<std::int64_t>(rows_) * columns;
  from_cell = std::clamp<std::int64_t>(from_cell, 0, cells);
  to_cell = std::clamp<std::int64_t>(to_cell, 0, cells);
  for (std::int64_t i = from_cell; i < to_cell; ++i) {
    cells_[static_cast<std::size_t>(i) * 2] = ' ';
    cells_[static_cast<std::size_t>(i) * 2 + 1] = attr;
  }
}

void Piece::copy_rows(int first, int count, std::uint8_t* out) const {
  std::copy_n(cells_.begin() + static_cast<std::ptrdiff_t>(at(1, first)),
              static_cast<std::size_t>(count) * pc::text_row_bytes, out);
}

// The source must hold `rows` full rows. Fewer than 25 rows are filled up with blank ones, so that
// a piece has at least a screen's height.
void Piece::assign(const std::uint8_t* cells, int rows) {
  rows_ = std::max(rows, pc::text_rows);
  cells_.assign(static_cast<std::size_t>(rows_) * pc::text_row_bytes, 0);
  for (std::size_t i = 0; i < cells_.size(); i += 2) cells_[i] = ' ', cells_[i + 1] = blank_attr;
  std::copy_n(cells, static_cast<std::size_t>(rows) * pc::text_row_bytes, cells_.begin());
}

// The line and column are used only for a piece that is too tall with no rows chosen; the errors
// about a choice concern the option, not a place in the file.
pc::TextScreen screen_of(const Piece& piece, RowRange rows, const std::string& file, int line,
                         int column) {
  pc::TextScreen out{};
  const int height = piece.rows();
  if (!rows.chosen()) {
    if (height > pc::text_rows) {
      throw ArtError(file, line, column,
                     "the art runs on to row " + std::to_string(pc::text_rows + 1) + " (it has " +
                         std::to_string(height) + " rows); a screen has 25: " + rows_option_hint());
    }
    piece.copy_rows(1, pc::text_rows, out.data());
    return out;
  }
  const std::string choice =
      "--rows=" + std::to_string(rows.first) + "-" + std::to_string(rows.last);
  // Rows 26 to 50 give 50 - 26 + 1 = 25. The sum is done in 64 bits, as the range may come from a
  // caller that did not limit its numbers.
  if (rows.first < 1 || rows.last < rows.first ||
      static_cast<std::int64_t>(rows.last) - rows.first + 1 != pc::text_rows)
    throw ArtError(file, choice + ": choose 25 rows, FIRST-LAST with LAST = FIRST + 24");
  if (rows.last > height)
    throw ArtError(file, choice + ": the art has " + std::to_string(height) + " rows");
  piece.copy_rows(rows.first, pc::text_rows, out.data());
  return out;
}

bool parse_row_range(const std::string& text, RowRange* out) {
  const std::size_t dash = text.find('-');
  if (dash == std::string::npos || dash == 0 || dash + 1 >= text.size()) return false;
  // The number must fill its whole part of the text: in "1-2-3" the second part is "2-3", where
  // from_chars stops at the dash and the text is refused. `out` is set only when both numbers are
  // good.
  const auto number = [](const char* from, const char* to, int* v) {
    const auto r = std::from_chars(from, to, *v);
    return r.ec == std::errc() && r.ptr == to && *v >= 1 && *v <= max_piece_rows;
  };
  RowRange r;
  if (!number(text.data(), text.data() + dash, &r.first) ||
      !number(text.data() + dash + 1, text.data() + text.size(), &r.last))
    return false;
  *out = r;
  return true;
}

void warn_ice_colours(const pc::TextScreen& cells, const std::string& file,
                      std::vector<std::string>& warnings) {
  int count = 0;
  // Attributes are the odd bytes, so the count starts at 1 and steps by 2.
  for (std::size_t i = 1; i < cells.size(); i += 2)
    if (cells[i] & 0x80) ++count;
  if (count == 0) return;
  warnings.push_back(file + ": the art uses iCE colours (bright backgrounds) in " +
                     std::to_string(count) + (count == 1 ? " cell" : " cells") +
                     "; the programs show attribute bit 7 as blinking");
}

}  // namespace artfmt
