// The screen a terminal too small for the page shows.
#include "hosts/terminal/too_small.h"

#include <gtest/gtest.h>

#include <string>

#include "hosts/ansi/screen_model.h"
#include "pc/text_page.h"
#include "pc/vga.h"
#include "sgr_lists.h"

namespace hosts::terminal {
namespace {

using testkit::sgr_lists;

TEST(TerminalTooSmall, MessageInExplicitColoursAndResetAfter) {
  struct Case {
    ansi::ColorMode mode;
    const char* style;  // set before the text
  };
  const Case cases[] = {
      {ansi::ColorMode::truecolor, "\x1b[0;38;2;170;170;170;48;2;0;0;0m"},
      {ansi::ColorMode::c256, "\x1b[0;38;5;250;48;5;16m"},
      {ansi::ColorMode::c16, "\x1b[0;37;40m"},
      {ansi::ColorMode::palette, "\x1b[0;37;40m"},
      {ansi::ColorMode::mono, "\x1b[0m"},  // no colours: the terminal's own pair
  };
  for (const Case& c : cases) {
    ansi::ScreenWriter w({c.mode, true});
    // A screen drawn first, its palette faded in palette mode.
    pc::Vga vga;
    vga.set_mode(3);
    std::uint8_t black[3] = {0, 0, 0};
    vga.set_dac_block(7, 1, black);
    pc::TextPage(vga.b800()).put(1, 1, 'x', 0x07);
    ansi::Grid grid;
    ansi::build_text_grid(vga, grid);
    std::string drawn;
    w.draw(grid, 1, 1, drawn);
    const std::string out = too_small_screen(w, 40, 10);
    const auto text = out.find("This program needs");
    ASSERT_NE(text, std::string::npos);
    const auto style = out.rfind(c.style, text);
    ASSERT_NE(style, std::string::npos) << static_cast<int>(c.mode) << ": " << out;
    // No other colour until the reset at the end.
    const std::size_t after = style + std::string(c.style).size();
    EXPECT_TRUE(sgr_lists(out.substr(after, out.size() - 4 - after)).empty()) << out;
    EXPECT_TRUE(out.ends_with("\x1b[0m"));
    // The faded palette is put back before the message.
    if (c.mode == ansi::ColorMode::palette) {
      EXPECT_EQ(out.rfind("\x1b]104\x1b\\", 0), 0u) << out;
    }
  }
}

}  // namespace
}  // namespace hosts::terminal
