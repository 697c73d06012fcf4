// The built-in show: within the limits, every command used, and the show as
// it plays.  With INTRO_SNAPSHOT_DIR set, PNGs of the screen at several
// times are written there for a person to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "app/snapshot.h"
#include "check.h"
#include "show_fixture.h"

namespace intro_test {
namespace {

TEST(DefaultShow, KeepsToTheLimitsAndCarriesTheUsualValues) {
  const Block& b = default_block();
  EXPECT_EQ(introkit::check_block(b), std::vector<std::string>{});
  EXPECT_EQ(b.byte(data_at::start_effect), 1);
  EXPECT_EQ(b.byte(data_at::entry_effect), 2);
  EXPECT_EQ(b.byte(data_at::exit_effect), 2);
  EXPECT_EQ(b.word(data_at::slide_in_step), 2);
  EXPECT_EQ(b.word(data_at::slide_out_step), 1);
  EXPECT_EQ(b.word(data_at::glyph_width), 9);
  EXPECT_EQ(b.word(data_at::glyph_height), 10);
  EXPECT_EQ(b.word(data_at::band_width), 304);
  EXPECT_EQ(b.word(data_at::band_column_offsets), 60480);
  EXPECT_EQ(b.sword(data_at::scroll_speed), 1);
  EXPECT_EQ(b.word(data_at::end_screen_size), 4000);
  std::set<std::uint8_t> commands;
  for (int i = 0; i < scroll_text_bytes;) {
    std::uint8_t c = b.byte(static_cast<std::uint16_t>(data_at::scroll_text + i));
    if (c >= 0xE7) commands.insert(c);
    if (c == SCROLL_RESTART) break;
    i += c == CYCLE_BEGIN || c == COPY_COLOURS ? 4 : 1;
  }
  EXPECT_EQ(commands,
            (std::set<std::uint8_t>{SCROLL_RESTART, SCROLL_FASTER, SCROLL_SLOWER, CYCLE_BEGIN,
                                    CYCLE_RESTORE, CYCLE_DROP, COPY_COLOURS}));
  // Font sheet: background 100, glyphs in colours 101..104 in the top 20 rows.
  std::set<int> colours;
  for (int o = 0; o < sheet_bytes; ++o) {
    std::uint8_t v = b.font_byte(static_cast<std::uint16_t>(font_at::font_sheet + o));
    colours.insert(v);
    if (o >= 20 * 320) {
      ASSERT_EQ(v, 100) << o;
    }
  }
  EXPECT_EQ(colours, (std::set<int>{100, 101, 102, 103, 104}));
  EXPECT_EQ(b.word(data_at::glyph_offsets + 2 * 'a'), b.word(data_at::glyph_offsets + 2 * 'A'));
}

TEST(DefaultShow, PlaysFromFadeInToTheEndScreen) {
  Show s("<wait:30000> <Esc>");
  *s.block = default_block();
  const char* dir = std::getenv("INTRO_SNAPSHOT_DIR");
  std::vector<std::uint64_t> times_ms = {30, 2000, 9000, 16000, 24000, 29990, 30040};
  std::size_t next = 0;
  bool band_has_font = false;
  Recorder rec;
  rec.on = [&](const pc::Machine& m, std::uint64_t from, std::uint64_t) {
    while (next < times_ms.size() && from >= times_ms[next] * 1000) {
      if (times_ms[next] == 16000) {
        for (int x = 0; x < 304; ++x) {
          std::uint8_t v = m.vga().a000()[static_cast<std::uint16_t>(190 * 320 + x)];
          band_has_font |= v >= 101 && v <= 104;
        }
      }
      if (dir) {
        app::write_snapshot(
            m.vga(), m.clock().frame(),
            std::filesystem::path(dir) / ("show_" + std::to_string(times_ms[next]) + ".png"));
      }
      ++next;
    }
  };
  s.m().add_time_observer(&rec);
  EXPECT_EQ(s.pc.run([&](pc::Machine& m) { play(m, s.b()); }), 0);
  s.m().remove_time_observer(&rec);
  EXPECT_TRUE(band_has_font);
  EXPECT_EQ(s.pc.vga().cursor_row(), 23);
  EXPECT_NE(s.pc.screen_text().find("see you on the board"), std::string::npos)
      << "the end screen names the board";
  if (dir)
    app::write_snapshot(s.pc.vga(), s.m().clock().frame(),
                        std::filesystem::path(dir) / "show_end.png");
}

}  // namespace
}  // namespace intro_test
