// The text-console library and DOS character output, on the colour text
// page at B800:0000 (80 x 25 cells of character and attribute).
//
// The console keeps its cursor where the BIOS keeps it (the VGA's cursor
// location), so the hardware cursor always shows where the next character
// goes.  Console output writes the current attribute with every character;
// DOS output goes through the BIOS teletype, which keeps the attribute the
// cell already has; DOS expands TAB on the way.  Both scroll the whole page up one row when output
// runs past the bottom row.
#include "pc/console.h"

#include <vector>

#include "pc/exit_codes.h"
#include "pc/machine.h"
#include "pc/text_page.h"

namespace pc {
namespace {

constexpr std::uint8_t ch_bell = 7;
constexpr std::uint8_t ch_backspace = 8;
constexpr std::uint8_t ch_tab = 9;
constexpr int dos_tab_columns = 8;
constexpr std::uint8_t ch_line_feed = 10;
constexpr std::uint8_t ch_carriage_return = 13;

}  // namespace

void Console::delay(std::uint16_t ms) {
  m_.delay_ms(ms);
}

void Console::gotoxy(int column, int row) {
  if (column < 1 || column > text_columns || row < 1 || row > text_rows) return;
  m_.vga().set_cursor(column - 1, row - 1);
}

int Console::wherex() const {
  return m_.vga().cursor_column() + 1;
}
int Console::wherey() const {
  return m_.vga().cursor_row() + 1;
}

bool Console::keypressed() {
  check_break();
  if (pending_scan_ >= 0) return true;
  bool available = m_.bios_key_available();
  check_break();
  return available;
}

std::uint8_t Console::read_char() {
  check_break();
  if (pending_scan_ >= 0) {
    auto scan = static_cast<std::uint8_t>(pending_scan_);
    pending_scan_ = -1;
    return scan;
  }
  m_.wait_for_key();
  check_break();
  Keystroke k = m_.bios_read_key();
  if (k.ascii == 0) pending_scan_ = k.scan;  // an extended key: 0 now, its scan code next
  return k.ascii;
}

void Console::clrscr() {
  const TextPage page(m_.vga().b800());
  for (int row = 1; row <= text_rows; ++row)
    for (int col = 1; col <= text_columns; ++col) page.put(col, row, ' ', attr_);
  m_.vga().set_cursor(0, 0);
}

void Console::clreol() {
  const TextPage page(m_.vga().b800());
  const int row = m_.vga().cursor_row() + 1;
  for (int col = m_.vga().cursor_column() + 1; col <= text_columns; ++col)
    page.put(col, row, ' ', attr_);
}

void Console::write(std::uint8_t c) {
  check_break();
  put(c, false);
}

void Console::write(std::string_view cp437) {
  check_break();
  for (char c : cp437) put(static_cast<std::uint8_t>(c), false);
}

void Console::writeln(std::string_view cp437) {
  write(cp437);
  put(ch_carriage_return, false);
  put(ch_line_feed, false);
}

void Console::put(std::uint8_t c, bool teletype) {
  Vga& vga = m_.vga();
  const TextPage page(vga.b800());
  int col = vga.cursor_column();
  int row = vga.cursor_row();
  switch (c) {
    case ch_carriage_return:
      col = 0;
      break;
    case ch_line_feed:
      ++row;
      break;
    case ch_backspace:
      if (col > 0) --col;
      break;
    case ch_bell:
      break;  // the PC beeps
    default:
      page.char_at(col + 1, row + 1) = c;
      if (!teletype) page.attr_at(col + 1, row + 1) = attr_;
      if (++col == text_columns) {
        col = 0;
        ++row;
      }
      break;
  }
  if (row == text_rows) {
    // Console output blanks the new row in the current attribute; the BIOS
    // teletype in the attribute of the cell under the cursor, which after a
    // wrap it has already moved to the start of the bottom row.
    int under = c == ch_line_feed ? vga.cursor_column() : 0;
    scroll_up(teletype ? page.attr_at(under + 1, text_rows) : attr_);
    row = text_rows - 1;
  }
  vga.set_cursor(col, row);
}

void Console::scroll_up(std::uint8_t fill_attr) {
  Segment& mem = m_.vga().b800();
  std::vector<std::uint8_t> rows(text_page_bytes - text_row_bytes);
  mem.read(text_row_bytes, rows.data(), rows.size());
  mem.write(0, rows.data(), rows.size());
  const TextPage page(mem);
  for (int col = 1; col <= text_columns; ++col) page.put(col, text_rows, ' ', fill_attr);
}

// Block moves go through a copy of the source, so that they are correct
// whichever way the areas overlap.
void Console::move_to_video(const std::uint8_t* src, std::uint16_t offset, std::size_t n) {
  std::vector<std::uint8_t> copy(src, src + n);
  m_.vga().b800().write(offset, copy.data(), n);
}

void Console::move_from_video(std::uint16_t offset, std::uint8_t* dst, std::size_t n) const {
  std::vector<std::uint8_t> copy(n);
  m_.vga().b800().read(offset, copy.data(), n);
  std::copy(copy.begin(), copy.end(), dst);
}

void Console::move_within_video(std::uint16_t from, std::uint16_t to, std::size_t n) {
  std::vector<std::uint8_t> copy(n);
  m_.vga().b800().read(from, copy.data(), n);
  m_.vga().b800().write(to, copy.data(), n);
}

void Console::dos_putc(std::uint8_t c) {
  check_break();
  dos_out(c);
}

void Console::dos_print(std::string_view text) {
  check_break();
  for (char c : text) dos_out(static_cast<std::uint8_t>(c));
}

// DOS hands every character to the teletype except TAB, which it writes as
// blanks up to the next tab stop, one every 8 columns.
void Console::dos_out(std::uint8_t c) {
  if (c != ch_tab) {
    bios_teletype(c);
    return;
  }
  do {
    bios_teletype(' ');
  } while (m_.vga().cursor_column() % dos_tab_columns != 0);
}

void Console::dos_print_dollar(std::string_view text_with_dollar) {
  dos_print(text_with_dollar.substr(0, text_with_dollar.find('$')));
}

void Console::check_break() {
  Keyboard& kb = m_.keyboard();
  if (!kb.break_pending()) return;
  kb.clear_break();
  pending_scan_ = -1;
  m_.exit(exit_code::ctrl_break);
}

}  // namespace pc
