// A line written character by character, each flaring from dark grey through
// light grey to white and settling dark again.  Character k lands on column
// x + k, one cell right of its own place.
#include <array>

#include "textfx/textfx.h"

namespace textfx {

void Fx::glow_text(const pc::ShortString& text, int x, int y, std::uint16_t delay_ms) {
  using namespace pc::attr;
  constexpr std::array<std::uint8_t, 4> flare{dark_grey, light_grey, white, dark_grey};
  constexpr std::uint16_t settle_ms = 100;
  pc::Console& con = m_.console();
  const pc::ShortString s = text;
  for (int k = 1; k <= s.length(); ++k) {
    for (std::uint8_t a : flare) {
      con.gotoxy(x + k, y);
      con.set_attr(a);
      con.write(s.at(k));
      con.delay(delay_ms);
    }
    con.delay(settle_ms);
  }
}

}  // namespace textfx
