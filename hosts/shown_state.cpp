#include "hosts/shown_state.h"

#include <algorithm>
#include <cstring>

namespace hosts {

bool ShownState::update(const pc::Vga& vga, std::uint64_t frame) {
  const bool text = vga.mode() == pc::VideoMode::text80x25;
  const pc::Segment& memory = text ? vga.b800() : vga.a000();
  std::array<std::uint8_t, 16> attribute;
  for (int i = 0; i < 16; ++i) attribute[i] = vga.attribute_palette(i);
  std::array<std::uint8_t, 0x19> crtc;
  for (std::uint8_t i = 0; i < crtc.size(); ++i) crtc[i] = vga.crtc(i);
  // The renderer's blink counters (text mode only).
  const bool cursor_phase = text && (frame / 8) % 2 == 0;
  const bool blink_phase = text && (frame / 16) % 2 == 0;

  const bool same = valid_ && mode_ == vga.mode() && cursor_phase_ == cursor_phase &&
                    blink_phase_ == blink_phase && crtc_ == crtc && attribute_ == attribute &&
                    dac_ == vga.dac() &&
                    std::memcmp(memory_.data(), memory.data(), pc::Segment::size) == 0;
  if (same) return false;
  valid_ = true;
  mode_ = vga.mode();
  memory_.assign(memory.data(), memory.data() + pc::Segment::size);
  dac_ = vga.dac();
  attribute_ = attribute;
  crtc_ = crtc;
  cursor_phase_ = cursor_phase;
  blink_phase_ = blink_phase;
  return true;
}

}  // namespace hosts
