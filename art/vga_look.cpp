/*
 * Copies the emulated VGA's mode 3 text colours and font into byte strings.
 */
#include "art/vga_look.h"

#include "pc/renderer.h"
#include "pc/vga.h"

namespace artfmt {

std::string vga_text_palette() {
  pc::Vga vga;
  vga.set_mode(0x03);
  std::string pal;
  for (int colour = 0; colour < 16; ++colour) {
    // A colour reaches the DAC through the attribute palette, not by its own number.
    const int entry = vga.attribute_palette(colour);
    for (int k = 0; k < 3; ++k) pal += static_cast<char>(vga.dac()[entry * 3 + k]);
  }
  return pal;
}

std::string vga_font() {
  return std::string(reinterpret_cast<const char*>(pc::font8x16()), 4096);
}

}  // namespace artfmt
