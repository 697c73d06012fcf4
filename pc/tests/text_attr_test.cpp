// The attribute byte, the 16 text colours and the ANSI colour order.
#include "pc/text_attr.h"

#include <gtest/gtest.h>

#include "pc/renderer.h"
#include "pc/vga.h"

namespace {

TEST(TextAttr, BitSevenBlinksOnlyWithBlinkingEnabled) {
  struct Case {
    std::uint8_t attr;
    bool blink_enabled;
    int fg, bg;
    bool blink;
  };
  const Case cases[] = {
      {0x1F, true, 15, 1, false},   // bright white on blue
      {0x9E, true, 14, 1, true},    // bit 7: blinking yellow on blue
      {0x9E, false, 14, 9, false},  // bit 7: a bright background
      {0xF0, true, 0, 7, true},    {0x07, false, 7, 0, false},
  };
  for (const Case& c : cases) {
    const pc::TextAttr a = pc::decode_attr(c.attr, c.blink_enabled);
    EXPECT_EQ(a.fg, c.fg) << int(c.attr);
    EXPECT_EQ(a.bg, c.bg) << int(c.attr);
    EXPECT_EQ(a.blink, c.blink) << int(c.attr);
  }
}

TEST(TextAttr, TheSixteenColoursAreThoseOfTheModeThreePalette) {
  pc::Vga vga;
  vga.set_mode(3);
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(pc::text_colours[static_cast<std::size_t>(i)],
              pc::dac_colour(vga.dac(), vga.attribute_palette(i)))
        << i;
}

TEST(TextAttr, AnsiNumbersRedAndBlueTheOtherWayRound) {
  // ANSI 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan.
  const int pc_of_ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int ansi = 0; ansi < 8; ++ansi) {
    EXPECT_EQ(pc::pc_colour(ansi), pc_of_ansi[ansi]) << ansi;
    EXPECT_EQ(pc::ansi_colour(pc::pc_colour(ansi)), ansi) << ansi;
    EXPECT_EQ(pc::ansi_colour(ansi + 8), pc::ansi_colour(ansi)) << "only the low three bits";
  }
}

TEST(TextAttr, SgrChangesOnlyWhatDiffersAndResetsOnlyToTurnBoldOrBlinkOff) {
  struct Case {
    std::optional<std::uint8_t> from;
    std::uint8_t to;
    bool colours_after_reset;
    const char* sgr;
  };
  const Case cases[] = {
      {0x07, 0x07, false, ""},
      {0x07, 0x0F, false, "\x1b[1m"},          // bright: bold, the colour stays
      {0x07, 0x1E, false, "\x1b[1;33;44m"},    // yellow on blue
      {0x1E, 0x1C, false, "\x1b[31m"},         // only the foreground
      {0x9E, 0x1E, false, "\x1b[0;1;33;44m"},  // blink off: a reset, then all but the defaults
      {0x0F, 0x07, false, "\x1b[0m"},          // after a reset light grey on black is there
      {0x0F, 0x07, true, "\x1b[0;37;40m"},     // unless the terminal's own colours are not known
      {std::nullopt, 0x87, true, "\x1b[0;5;37;40m"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pc::sgr_change(c.from, c.to, c.colours_after_reset), c.sgr)
        << int(c.from.value_or(0)) << " -> " << int(c.to);
}

}  // namespace
