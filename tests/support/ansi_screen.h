// A BBS terminal as the door's callers have one: CP437 bytes and the ANSI
// subset (cursor position and moves, erase, SGR with 16 colours, bold and
// blink, cursor show and hide), automatic wrap on, scrolling at the bottom.
// It keeps the cells as a text page (character, VGA attribute) so that what
// a caller sees can be compared with the emulated PC's own page.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testkit {

class AnsiScreen {
 public:
  AnsiScreen(int columns, int rows);

  void feed(std::string_view bytes);

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  // The character and VGA attribute at 0-based (x, y).
  std::uint8_t ch(int x, int y) const { return cells_[index(x, y)].ch; }
  std::uint8_t attr(int x, int y) const { return cells_[index(x, y)].attr; }
  // Row y as text (CP437 bytes).
  std::string row_text(int y) const;
  int scrolls() const { return scrolls_; }  // lines scrolled off the top
  bool cursor_shown() const { return cursor_shown_; }
  // Sequences it did not know, as written.
  const std::vector<std::string>& unknown() const { return unknown_; }

 private:
  struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07;
  };
  std::size_t index(int x, int y) const { return static_cast<std::size_t>(y) * columns_ + x; }
  std::uint8_t attribute() const;
  void put(std::uint8_t c);
  void line_feed();
  void csi(const std::string& params, char final_byte);

  int columns_, rows_;
  std::vector<Cell> cells_;
  int x_ = 0, y_ = 0;
  bool wrap_pending_ = false;
  int fg_ = 7, bg_ = 0;  // ANSI colour numbers 0..7
  bool bold_ = false, blink_ = false;
  bool cursor_shown_ = true;
  int scrolls_ = 0;
  enum class State { text, esc, csi } state_ = State::text;
  std::string params_;
  std::vector<std::string> unknown_;
};

}  // namespace testkit
