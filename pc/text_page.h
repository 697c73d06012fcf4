// The colour text page's cells, addressed as the console library counts
// them: column 1..80 and row 1..25 from the top left.  Each cell is two
// bytes, the character then its attribute, row after row; the page is the
// first 4000 bytes of the B800 segment, or a screen image of that layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>

#include "pc/segment.h"
#include "pc/types.h"

namespace pc {

// Where the cell at (column, row) starts in the page.
constexpr std::size_t text_cell_offset(int column, int row) {
  return (static_cast<std::size_t>(row - 1) * text_columns + static_cast<std::size_t>(column - 1)) *
         2;
}

// A view of a page's 4000 bytes; `Byte` is std::uint8_t, or const for a
// view that only reads.
template <class Byte>
class BasicTextPage {
 public:
  using Screen = std::conditional_t<std::is_const_v<Byte>, const TextScreen, TextScreen>;
  using Memory = std::conditional_t<std::is_const_v<Byte>, const Segment, Segment>;

  explicit BasicTextPage(Byte* bytes) : bytes_(bytes) {}
  BasicTextPage(Screen& screen) : bytes_(screen.data()) {}  // NOLINT: a page is a screen
  explicit BasicTextPage(Memory& b800) : bytes_(b800.data()) {}
  // A read-only view of a writable page.
  template <class Other, class = std::enable_if_t<std::is_const_v<Byte> && !std::is_const_v<Other>>>
  BasicTextPage(BasicTextPage<Other> page) : bytes_(page.data()) {}  // NOLINT

  Byte& char_at(int column, int row) const { return bytes_[text_cell_offset(column, row)]; }
  Byte& attr_at(int column, int row) const { return bytes_[text_cell_offset(column, row) + 1]; }
  // The cells of one row, 160 bytes.
  std::span<Byte, text_row_bytes> row(int row) const {
    return std::span<Byte, text_row_bytes>(bytes_ + text_cell_offset(1, row), text_row_bytes);
  }
  // `count` cells from (column, row) on, running on into the next rows.
  std::span<Byte> cells(int column, int row, int count) const {
    return {bytes_ + text_cell_offset(column, row), static_cast<std::size_t>(count) * 2};
  }
  // The characters of `count` cells from (column, row) on, as CP437 bytes.
  std::string chars(int column, int row, int count) const {
    std::string out;
    for (int i = 0; i < count; ++i)
      out += static_cast<char>(bytes_[text_cell_offset(column, row) + 2 * i]);
    return out;
  }
  void put(int column, int row, std::uint8_t character, std::uint8_t attribute) const
      requires(!std::is_const_v<Byte>) {
    char_at(column, row) = character;
    attr_at(column, row) = attribute;
  }

  Byte* data() const { return bytes_; }

 private:
  Byte* bytes_;
};

using TextPage = BasicTextPage<std::uint8_t>;
using ConstTextPage = BasicTextPage<const std::uint8_t>;

}  // namespace pc
