// The text-console library of the interview programs, and DOS character
// output.  Positions are 1-based (column 1..80, row 1..25).  Every write and
// clear uses the current text attribute.  Key reads, key tests and console
// output notice a pending Ctrl+Break and end the program with exit code 255.
#pragma once

#include <cstdint>
#include <string_view>

#include "pc/short_string.h"
#include "pc/types.h"

namespace pc {

class Machine;

class Console {
 public:
  explicit Console(Machine& machine) : m_(machine) {}

  // Millisecond delay (0: none).
  void delay(std::uint16_t ms);

  // Cursor.  A position off the screen is ignored.
  void gotoxy(int column, int row);
  int wherex() const;
  int wherey() const;

  void set_attr(std::uint8_t a) { attr_ = a; }
  std::uint8_t attr() const { return attr_; }

  // Keys: keypressed() tells whether a character is waiting; read_char()
  // waits for one.  An extended key reads as 0, then its scan code.
  bool keypressed();
  std::uint8_t read_char();

  // Spaces in the current attribute: the whole screen (cursor to 1,1), or
  // from the cursor to the end of its row (cursor stays).
  void clrscr();
  void clreol();

  // Output at the cursor in the current attribute, advancing it; CR goes to
  // column 1, LF to the next row, a write past column 80 wraps, and past row
  // 25 the screen scrolls up one row (the new row blank in the attribute).
  void write(std::uint8_t c);
  void write(std::string_view cp437);
  void write(const ShortString& s) { write(s.view()); }
  void writeln(std::string_view cp437 = {});

  // Block moves between memory and the colour text page (B800), correct for
  // overlapping areas.  Offsets are byte offsets into the page's segment.
  void move_to_video(const std::uint8_t* src, std::uint16_t offset, std::size_t n);
  void move_from_video(std::uint16_t offset, std::uint8_t* dst, std::size_t n) const;
  void move_within_video(std::uint16_t from, std::uint16_t to, std::size_t n);
  void show_screen(const TextScreen& image) { move_to_video(image.data(), 0, image.size()); }

  // The BIOS teletype (interrupt 10h function 0Eh): the character is
  // written with the cell's existing attribute; CR, LF, BS and BEL act,
  // every other code is a glyph; past row 25 the screen scrolls.
  void bios_teletype(std::uint8_t c) { put(c, true); }

  // DOS character output, through the teletype; DOS itself turns a TAB into
  // blanks up to the next multiple of 8 columns.  print_dollar writes up to
  // the first '$'.
  void dos_putc(std::uint8_t c);
  void dos_print(std::string_view text);
  void dos_print_dollar(std::string_view text_with_dollar);

  // Ctrl+Break check, done by key reads, key tests and output.
  void check_break();

 private:
  friend class Dos;  // the run-time error report goes out unchecked
  // One character at the cursor: console output (the current attribute) or
  // the BIOS teletype (the cell keeps its attribute).
  void put(std::uint8_t c, bool teletype);
  void dos_out(std::uint8_t c);
  void scroll_up(std::uint8_t fill_attr);
  Machine& m_;
  std::uint8_t attr_ = 0x07;
  int pending_scan_ = -1;  // the second read of an extended key
};

}  // namespace pc
