// Palette fades over the whole VGA DAC.
//
// The DAC holds 256 entries of red, green and blue, 6 bits each.  Writing an
// entry index to port 0x3C7 starts reading there; each read of port 0x3C9
// then gives the next component (red, green, blue, then the next entry).
// Writing an index to port 0x3C8 starts writing there; each write of port
// 0x3C9 sets the next component.  Every port access takes about a
// microsecond on the ISA bus, so one step of a fade (one index write and 768
// component writes) takes 769 us even with no pause.
//
// fade_out reads the DAC once, keeps it as the saved palette and lowers a
// working copy by one per step for 64 steps; fade_in raises the working copy
// back towards the saved one.  There is no wait for the vertical retrace.
//
// fade_in without an earlier fade_out finds both palettes at zero and writes
// a black palette 64 times; the programs always pair the two, and this is
// kept as it is.
#include "textfx/textfx.h"

namespace textfx {
namespace {

constexpr int fade_steps = 64;

void write_dac(pc::Machine& m, const pc::Palette& palette) {
  m.out8(pc::port::dac_write_index, 0);
  for (std::uint8_t c : palette) m.out8(pc::port::dac_data, c);
}

}  // namespace

void Fx::fade_out(std::uint16_t delay_ms) {
  m_.out8(pc::port::dac_read_index, 0);
  for (auto& c : working_palette_) c = m_.in8(pc::port::dac_data);
  saved_palette_ = working_palette_;
  for (int step = 0; step < fade_steps; ++step) {
    for (auto& c : working_palette_)
      if (c != 0) --c;
    write_dac(m_, working_palette_);
    m_.console().delay(delay_ms);
  }
}

void Fx::fade_in(std::uint16_t delay_ms) {
  for (int step = 0; step < fade_steps; ++step) {
    for (std::size_t i = 0; i < working_palette_.size(); ++i)
      if (working_palette_[i] != saved_palette_[i]) ++working_palette_[i];
    write_dac(m_, working_palette_);
    m_.console().delay(delay_ms);
  }
}

}  // namespace textfx
