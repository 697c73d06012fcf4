// .PCB: text for PCBoard, which colours it with @X codes: "@X" and two hex
// digits, the attribute itself (background and blink, then foreground).
// "@CLS@" clears the screen and "@POS:N@" moves the cursor to column N of
// its row; other @ codes (the BBS's macros) are left as text.  The bytes
// are shown through DOS's console as .ANS art is (see DosConsole): CR, LF,
// TAB and SUB (the end) are the controls.
#include <algorithm>
#include <string>

#include "art/dos_console.h"
#include "art/error.h"
#include "art/formats.h"

namespace artfmt {
namespace {

int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

ArtFile read_pcb(std::string_view bytes, const std::string& file, RowRange rows) {
  const SauceSplit split = split_sauce(bytes);
  ArtFile out;
  if (split.sauce) {
    out.info = info_from(*split.sauce);
    warn_sauce_font(*split.sauce, file, out.warnings);
  }
  const std::string_view data = bytes.substr(0, split.data_size);
  Piece piece;
  DosConsole console(piece);
  std::uint8_t attr = blank_attr;
  std::size_t past_screen_at = 0;
  int line = 1, column = 1;  // in the file, for messages
  int past_line = 0, past_column = 0;
  for (std::size_t pos = 0; pos < data.size();) {
    const std::string_view rest = data.substr(pos);
    const char c = rest[0];
    if (c == '\x1A') break;
    std::size_t used = 1;
    if (c == '@' && rest.size() >= 4 && (rest[1] == 'X' || rest[1] == 'x') && hex(rest[2]) >= 0 &&
        hex(rest[3]) >= 0) {
      attr = static_cast<std::uint8_t>(hex(rest[2]) << 4 | hex(rest[3]));
      used = 4;
    } else if (c == '@' && starts_with_nocase(rest, "@CLS@")) {
      console.clear_screen(attr);
      used = 5;
    } else if (c == '@' && starts_with_nocase(rest, "@POS:")) {
      std::size_t i = 5;
      int n = 0;
      while (i < rest.size() && i < 9 && rest[i] >= '0' && rest[i] <= '9')
        n = n * 10 + (rest[i++] - '0');
      if (i > 5 && i < rest.size() && rest[i] == '@') {
        console.move_to(console.row(), n);
        used = i + 1;
      } else {
        used = 0;
      }
    } else {
      used = 0;
    }
    if (used == 0) {
      used = 1;
      if (c == '\r') {
        console.carriage_return();
      } else if (c == '\n') {
        console.line_feed();
      } else if (c == '\t') {
        console.tab();
      } else {
        const int row = console.row();
        if (!console.write(static_cast<std::uint8_t>(c), attr))
          throw ArtError(file, line, column,
                         "the art runs on past row " + std::to_string(max_piece_rows));
        if (row > pc::text_rows && past_screen_at == 0)
          past_screen_at = pos + 1, past_line = line, past_column = column;
      }
    }
    for (std::size_t k = 0; k < used; ++k) {
      if (data[pos + k] == '\n') {
        ++line, column = 1;
      } else {
        ++column;
      }
    }
    pos += used;
  }
  out.cells = screen_of(piece, rows, file, past_line, past_column);
  if (split.sauce && (split.sauce->flags & sauce::flag_ice_colours))
    warn_ice_colours(out.cells, file, out.warnings);
  const std::vector<int> skipped = console.rows_skipped_after_full_rows();
  if (!skipped.empty())
    out.notes.push_back(file + ": a CR LF right after a full row leaves the next row empty, as " +
                        "DOS shows it (" + std::to_string(skipped.size()) + " row" +
                        (skipped.size() == 1 ? "" : "s") + ", the first row " +
                        std::to_string(skipped.front()) +
                        "); the file may have been written for a terminal that holds the wrap "
                        "after column 80");
  return out;
}

}  // namespace artfmt
