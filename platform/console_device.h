// A text console of cells (the Windows console): its cells written a
// rectangle at a time, its cursor placed and shaped, its key events read as
// the keys the console reports, and its modes, code page, colours and
// cursor saved and put back on every way out (a normal end, the break and
// close events, a crash: restore() is what SignalPolicy's restore calls).
// One console per process.  Built where the system has such a console.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/wait.h"
#include "platform/wake.h"

namespace platform {

// One cell as the console keeps it: a UTF-16 character and the PC's text
// attribute (foreground in bits 0-3, background in bits 4-7).
struct ConsoleCell {
  char16_t ch = u' ';
  std::uint8_t attribute = 0x07;
  friend bool operator==(const ConsoleCell&, const ConsoleCell&) = default;
};

// A key event as the console reports it.
struct ConsoleKeyEvent {
  bool down = true;
  std::uint16_t virtual_key = 0;  // the system's virtual-key code
  bool enhanced = false;          // a grey key (behind the 0xE0 prefix)
  char16_t ch = 0;                // the character it types, 0 for none
  std::uint16_t repeat = 1;
  bool left_ctrl = false, right_ctrl = false;
  bool left_alt = false, right_alt = false;
  bool shift = false;
  bool num_lock = false;
};

struct ConsoleInput {
  std::vector<ConsoleKeyEvent> keys;
  bool resized = false;  // the console's size changed
  bool woken = false;    // the wake was signalled
};

class ConsoleDevice {
 public:
  ConsoleDevice() = default;
  ConsoleDevice(const ConsoleDevice&) = delete;
  ConsoleDevice& operator=(const ConsoleDevice&) = delete;
  ~ConsoleDevice();

  // Saves the console's state and takes its input raw: no line editing, no
  // echo, key and size events; Ctrl+C and Ctrl+Break stay the console's
  // break (to the control handler, never a key).  `virtual_terminal`: asks
  // for escape sequences on output too, which virtual_terminal() tells.
  bool open(bool virtual_terminal, std::string* error);
  bool virtual_terminal() const;
  // Puts everything back; idempotent.
  void close();
  // For SignalPolicy: gives the console back as it was.  Safe on the
  // control handler's thread.
  static void restore();

  // The visible window's size in cells.
  int columns() const;
  int rows() const;
  // Re-reads the window; true when it changed size or moved in the
  // console's buffer (scrolled): what it showed is to be drawn afresh.
  bool update_size();

  // Writes the `width` x `height` cells (row by row) with their top left at
  // (`x`, `y`) of the visible window.
  void write_cells(const ConsoleCell* cells, int width, int height, int x, int y);
  // Fills the whole window with `attribute` blanks.
  void clear(std::uint8_t attribute);
  // Text with escape sequences (only where virtual_terminal()).
  void write_text(std::string_view utf8);
  // The cursor at (`x`, `y`) of the window; shown or hidden, `size_percent`
  // of the cell tall (1..100).
  void set_cursor(int x, int y, bool visible, int size_percent);

  // Waits until input comes, `wake` (may be null) is signalled or the
  // deadline passes, and reads every event there is.
  ConsoleInput wait_input(Wake* wake, Deadline deadline);
};

}  // namespace platform
