// The run's timetable: the opening show, the menu's redraws after each key
// and the credits, in program time, from the waits of each step (and the DAC
// port accesses of the fades, which cost program time of their own).
#include <gtest/gtest.h>

#include <algorithm>

#include "member_run.h"
#include "memberapp/member_screens.h"
#include "pc/text_page.h"

namespace membertest {
namespace {

constexpr std::uint64_t ms = 1000;  // in µs
constexpr std::uint64_t port_us = pc::Machine::dac_port_us;

// One fade step writes the start index and the 768 components.
constexpr std::uint64_t fade_in_us(std::uint64_t step_ms) {
  return 64 * ((1 + 768) * port_us + step_ms * ms);
}
// fade_out first reads the whole palette.
constexpr std::uint64_t fade_out_us(std::uint64_t step_ms) {
  return (1 + 768) * port_us + fade_in_us(step_ms);
}

// Cell by cell, stopping at the first difference: these are asked at every
// step of program time, each DAC port access included.
bool page_shows(const testkit::Pc& pc, const pc::TextScreen& image, int rows) {
  const pc::ConstTextPage wanted(image);
  for (int row = 1; row <= rows; ++row)
    for (int col = 1; col <= pc::text_columns; ++col)
      if (pc.char_at(col, row) != wanted.char_at(col, row) ||
          pc.attr_at(col, row) != wanted.attr_at(col, row))
        return false;
  return true;
}
bool row_shows(const testkit::Pc& pc, int x, int y, std::string_view ascii) {
  for (std::size_t i = 0; i < ascii.size(); ++i)
    if (pc.char_at(x + static_cast<int>(i), y) != static_cast<std::uint8_t>(ascii[i])) return false;
  return true;
}

TEST(MemberTimes, OpeningShowMenuAndCredits) {
  testkit::Pc pc(std::string(no_sound) + "<Enter> <Right> <Left> <Esc>");
  auto entry_is = [&](std::string_view text) { return row_shows(pc, 26, 20, text); };
  const std::string_view artist = "    Apply for Artist     ", coder = "    Apply for Coder      ";
  Watch first(pc, [&] { return page_shows(pc, memberapp::opening_screen_1, 25); });
  Watch fourth(pc, [&] { return page_shows(pc, memberapp::opening_screen_4, 24); });
  Watch title(pc, [&] { return page_shows(pc, memberapp::title_screen, 23); });
  Watch prompt(pc, [&] { return row_shows(pc, 30, 24, "HIT TO MOVE ON!"); });
  Watch menu(pc, [&] { return entry_is(artist); });
  Watch turned(pc, [&] { return entry_is(coder); });
  bool coder_seen = false;
  Watch back(pc, [&] {
    coder_seen = coder_seen || entry_is(coder);
    return coder_seen && entry_is(artist);
  });
  // The cursor is off the screen (start line below end line) while the menu redraws.
  Watch cursor_on_in_menu(
      pc, [&] { return turned.seen() && !back.seen() && pc.vga().cursor_visible(); });
  // Esc leaves the underline cursor at the start of the bottom row while the menu fades.
  Watch left_menu(pc, [&] {
    return back.seen() && row_shows(pc, 22, 23, "Press Up") && pc.vga().cursor_column() == 0 &&
           pc.vga().cursor_row() == 24 && pc.vga().cursor_visible();
  });

  EXPECT_EQ(run_memberapp(pc).exit_code, 1);

  const std::uint64_t t_first = fade_out_us(15);
  // The fourth picture is in place after its last step, before that step's pause.
  const std::uint64_t t_fourth = t_first + fade_in_us(7) + 400 * ms + 3 * 24 * 39 * ms - 39 * ms;
  const std::uint64_t t_title = t_fourth + 39 * ms + fade_out_us(10) + fade_in_us(0) + 25 * 8 * ms;
  // Enter was waiting: the prompt ends after one cycle of 2 x 15 - 1 pauses.
  const std::uint64_t t_menu = t_title + 29 * 30 * ms + fade_out_us(15) + fade_in_us(7) + 200 * ms;
  // Right: the slide (256 pauses of 3 ms), 100 ms, then the 200 ms before each write.
  const std::uint64_t t_turned = t_menu + 256 * 3 * ms + 100 * ms + 200 * ms;
  // Left: the slide (339 pauses of 3 ms), no further wait, then 200 ms.
  const std::uint64_t t_back = t_turned + 339 * 3 * ms + 200 * ms;
  // Esc: the closing fades, then 46 characters of 4 x 50 + 100 ms.
  const std::uint64_t t_end = t_back + fade_out_us(10) + fade_in_us(0) + 46 * 300 * ms;

  ASSERT_TRUE(first.seen() && fourth.seen() && title.seen() && menu.seen() && turned.seen() &&
              back.seen());
  EXPECT_EQ(first.at_us(), t_first);
  EXPECT_EQ(fourth.at_us(), t_fourth);
  EXPECT_EQ(title.at_us(), t_title);
  EXPECT_EQ(prompt.at_us(), t_title);
  EXPECT_EQ(menu.at_us(), t_menu);
  EXPECT_EQ(turned.at_us(), t_turned);
  EXPECT_EQ(back.at_us(), t_back);
  EXPECT_EQ(pc.now_us(), t_end);
  EXPECT_FALSE(cursor_on_in_menu.seen());
  ASSERT_TRUE(left_menu.seen());
  EXPECT_EQ(left_menu.at_us(), t_back);

  // After the menu: the underline cursor again, and Esc's light grey is what the
  // screen was cleared with for the credits.
  EXPECT_EQ(pc.vga().cursor_start_line(), 13);
  EXPECT_EQ(pc.vga().cursor_end_line(), 14);
  EXPECT_TRUE(pc.vga().cursor_visible());
  EXPECT_EQ(pc.attr_at(80, 25), 7);
}

// From the questionnaire's last field to the references page: the form rolls
// away (25 passes of 24 row copies, 2 ms each), then the page rises (25 steps of 8 ms).
TEST(MemberTimes, FormRollsAwayAndTheReferencesPageRises) {
  // Every field empty; the first reference's Enter comes late enough to see the page whole.
  std::string keys = std::string(no_sound) + "<Enter> <Up> ";
  for (int i = 0; i < 17 + 4; ++i) keys += "<Enter> ";
  keys += "<wait:2000> ";
  for (int i = 0; i < 9 + 1; ++i) keys += "<Enter> ";
  testkit::Pc pc(keys + "<Esc>");
  // No time passes on the form (every key is waiting): the first pause is the
  // roll's, after the blank row 24 has been copied over the bar of row 25.
  Watch rolling(pc, [&] { return row_shows(pc, 6, 23, "Alt D") && pc.char_at(1, 25) == ' '; });
  Watch page(pc, [&] { return row_shows(pc, 11, 4, "Now you get to say"); });
  EXPECT_EQ(run_memberapp(pc).exit_code, 1);
  ASSERT_TRUE(rolling.seen());
  ASSERT_TRUE(page.seen());
  EXPECT_EQ(page.at_us() - rolling.at_us(), 25 * 24 * 2 * ms + 25 * 8 * ms);
}

}  // namespace
}  // namespace membertest
