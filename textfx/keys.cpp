// The key reader and the cursor shape.
//
// The console delivers an extended key (arrows, Home, End, Delete, Alt+D) as
// two characters: a 0 and then the key's scan code.  get_key folds the pair
// into one negative code so that Right (-77) and the capital M (77) differ
// only by their sign.
//
// The cursor shape goes through the video BIOS's set-cursor-type service:
// CH holds the first scan line, CL the last.  Bit 5 of CH turns the cursor
// off, and a first line below the last one takes it off the screen as well.
#include "textfx/textfx.h"

namespace textfx {

pc::KeyCode Fx::get_key() {
  pc::Console& con = m_.console();
  // The machine passes program time while a key is awaited; nothing else runs.
  while (!con.keypressed()) m_.wait_for_key();
  std::uint8_t c = con.read_char();
  if (c != 0) return static_cast<pc::KeyCode>(c);
  std::uint8_t scan = con.read_char();
  return static_cast<pc::KeyCode>(-static_cast<int>(scan));
}

void Fx::shape_cursor(std::uint8_t start, std::uint8_t end) {
  // A shape of (0, 0) means "hidden": the cursor-off bit in both registers.
  if (start == 0 && end == 0) start = end = 0x20;
  m_.bios_set_cursor_type(start, end);
}

}  // namespace textfx
