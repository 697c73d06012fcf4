// The built-in show: within the limits, every command used, and the show as
// it plays.  With INTRO_SNAPSHOT_DIR set, PNGs of the screen at several
// times are written there for a person to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "app/snapshot.h"
#include "check.h"
#include "intro_content/end_screen.h"
#include "show_fixture.h"

namespace intro_test {
namespace {

// Pins the values the built-in show is built with, then walks its scroll text and font sheet, so a
// content change that drops a command or strays from the colour range shows up here.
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
  // 60480 is 189 x 320, so the band's left edge starts at screen row 189 and its 10 rows end at
  // row 198.
  EXPECT_EQ(b.word(data_at::band_column_offsets), 60480);
  EXPECT_EQ(b.sword(data_at::scroll_speed), 1);
  EXPECT_EQ(b.word(data_at::end_screen_size), 4000);
  std::set<std::uint8_t> commands;
  // Steps as the player reads: CYCLE_BEGIN and COPY_COLOURS each take three operand bytes, so they
  // advance by 4 and an operand is not mistaken for a command. The bound ends the walk if no
  // SCROLL_RESTART turns up.
  for (int i = 0; i < scroll_text_bytes;) {
    std::uint8_t c = b.byte(static_cast<std::uint16_t>(data_at::scroll_text + i));
    // Collects any byte from 0xE7 up, not just the known commands, so a stray one makes the exact
    // set comparison below fail.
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
    // Offset 20 x 320 = 6400 is the first byte of sheet row 20; from there on the sheet holds
    // background alone.
    if (o >= 20 * 320) {
      ASSERT_EQ(v, 100) << o;
    }
  }
  // An exact match: no other colour may appear, and each of the five has to be used at least once.
  EXPECT_EQ(colours, (std::set<int>{100, 101, 102, 103, 104}));
  // Both cases of a letter point at the same glyph in the sheet.
  EXPECT_EQ(b.word(data_at::glyph_offsets + 2 * 'a'), b.word(data_at::glyph_offsets + 2 * 'A'));
}

// The block's end screen is the source content/intro/end_screen.screen, cell
// for cell, as the build compiles it for the other programs' screens.
TEST(DefaultShow, EndScreenIsItsSource) {
  const Block& b = default_block();
  ASSERT_EQ(b.word(data_at::end_screen_size), end_screen_bytes);
  for (int i = 0; i < end_screen_bytes; ++i) {
    // A screen row is 160 bytes, 80 pairs of character and attribute. Offset 163 is reported as
    // row 163 / 160 + 1 = 2, column 3 / 2 + 1 = 2, and being odd as the attribute.
    ASSERT_EQ(b.byte(static_cast<std::uint16_t>(data_at::end_screen + i)),
              intro_content::end_screen[static_cast<std::size_t>(i)])
        << "row " << i / 160 + 1 << ", column " << i % 160 / 2 + 1
        << (i % 2 ? ", attribute" : ", character");
  }
}

// Every work field at its initial value and every reserved field with the
// bytes a block carries, byte for byte, in the built-in block and in a block
// made from nothing.
TEST(DefaultShow, WorkAndReservedFieldsHoldTheCarriedBytes) {
  Block fresh;
  init_carried(fresh);
  // Both blocks go through the same checks. The cast gives the two list elements one type, which
  // the loop needs to deduce the list.
  for (const Block* b : {&default_block(), static_cast<const Block*>(&fresh)}) {
    // Widens the bytes to int so that they compare directly with the plain number lists below.
    auto bytes = [&](std::uint16_t at, int n) {
      std::vector<int> v;
      for (int i = 0; i < n; ++i) v.push_back(b->byte(static_cast<std::uint16_t>(at + i)));
      return v;
    };
    auto same = [](int n, int value) {
      return std::vector<int>(static_cast<std::size_t>(n), value);
    };
    EXPECT_EQ(bytes(0x000B, 4), same(4, 0));
    // Low byte first, this is -1: next_text_byte adds one before it reads, so the first byte comes
    // from index 0.
    EXPECT_EQ(bytes(data_at::scroll_index, 2), (std::vector<int>{0xFF, 0xFF}));
    EXPECT_EQ(bytes(data_at::reserved_0031, 2), (std::vector<int>{0xFF, 0xFF}));
    EXPECT_EQ(bytes(data_at::scrolled_since_glyph, 1), same(1, 0));
    EXPECT_EQ(bytes(data_at::fade_current, 2 * palette_bytes), same(2 * palette_bytes, 0));
    EXPECT_EQ(bytes(data_at::fade_out_steps, 3), (std::vector<int>{64, 64, 3}));
    EXPECT_EQ(bytes(data_at::work_palette, palette_bytes + 3), same(palette_bytes + 3, 0));
    EXPECT_EQ(bytes(data_at::band_buffer, band_buffer_bytes), same(band_buffer_bytes, 0));
    EXPECT_EQ(bytes(data_at::reserved_863a, 2), (std::vector<int>{0xFE, 0xFF}));
    EXPECT_EQ(bytes(data_at::cycle_countdown, 50), same(50, 0));
    // 0x0190 with the low byte first, which is 400.
    EXPECT_EQ(bytes(data_at::slide_position, 2), (std::vector<int>{0x90, 0x01}));
    EXPECT_EQ(bytes(data_at::reserved_8670, 312), same(312, 0x0C));
    EXPECT_EQ(bytes(data_at::reserved_87a8, 3), (std::vector<int>{'C', 'U', 'T'}));
    std::vector<int> closing;
    // 23 pairs of line feed and carriage return make 46 bytes, and four "$" fill the field to 50.
    // Printed from the top of the screen, the 23 line feeds leave the cursor in row 23, counted
    // from 0.
    for (int i = 0; i < 23; ++i) closing.push_back(10), closing.push_back(13);
    for (int i = 0; i < 4; ++i) closing.push_back('$');
    EXPECT_EQ(bytes(data_at::closing_text, closing_text_bytes), closing);
    // Read as words with the low byte first, the last four bytes are 2 and 1.
    EXPECT_EQ(bytes(data_at::start_effect, 7), (std::vector<int>{1, 2, 2, 2, 0, 1, 0}));
    EXPECT_EQ(bytes(data_at::cycle_last, 2), (std::vector<int>{0xFF, 0xFF}));
    EXPECT_EQ(bytes(data_at::cycle_first_colour, 200), same(200, 0));
    EXPECT_EQ(bytes(data_at::glyph_height, 4), (std::vector<int>{10, 0, 9, 0}));
    // The table has one word for each of the 256 byte values; index 256 is the word just behind
    // it.
    EXPECT_EQ(b->word(data_at::glyph_offsets + 2 * 256), 0) << "the reserved word";
    EXPECT_EQ(b->sword(data_at::scroll_speed), 1);
    EXPECT_EQ(b->word(data_at::end_screen_size), 4000);
    // put_band adds a row's step before it draws that row, so the first step is 0 and each later
    // one moves down one 320-byte screen line.
    EXPECT_EQ(b->word(data_at::band_row_steps), 0);
    for (int r = 1; r < band_rows_max; ++r)
      EXPECT_EQ(b->word(static_cast<std::uint16_t>(data_at::band_row_steps + 2 * r)), 320) << r;
    // An ASSERT, because the two loops below split the column table at entry 304.
    ASSERT_EQ(b->word(data_at::band_width), 304);
    for (int x = 0; x < 304; ++x)
      EXPECT_EQ(b->word(static_cast<std::uint16_t>(data_at::band_column_offsets + 2 * x)),
                60480 + x)
          << x;
    for (int o = data_at::band_column_offsets + 2 * 304; o < data_at::data_end; ++o)
      ASSERT_EQ(b->byte(static_cast<std::uint16_t>(o)), 0) << "reserved to 0xEA1F, at " << o;
  }
  // A block made from nothing: its one glyph byte, then SCROLL_RESTART.
  EXPECT_EQ(fresh.byte(data_at::scroll_text + 1), SCROLL_RESTART);
  // Looks at the attribute bytes alone, the odd offsets: 0x0F is bright white on black.
  for (int i = 0; i < end_screen_bytes; i += 2)
    ASSERT_EQ(fresh.byte(static_cast<std::uint16_t>(data_at::end_screen + i + 1)), 0x0F) << i;
}

// Plays the whole show on the emulated clock while an observer looks at the screen at fixed times,
// and then checks the text screen left at the end.
TEST(DefaultShow, PlaysFromFadeInToTheEndScreen) {
  // Esc comes at 30 s, so the marks at 29990 and 30040 ms lie just before and just after it.
  Show s("<wait:30000> <Esc>");
  *s.block = default_block();
  const char* dir = std::getenv("INTRO_SNAPSHOT_DIR");
  // Must stay in ascending order: the observer walks the list with one index and waits for the
  // next mark.
  std::vector<std::uint64_t> times_ms = {30, 2000, 9000, 16000, 24000, 29990, 30040};
  std::size_t next = 0;
  bool band_has_font = false;
  Recorder rec;
  rec.on = [&](const pc::Machine& m, std::uint64_t from, std::uint64_t) {
    // A loop, not an if, because one step of the clock can pass several marks; each is handled
    // once. The marks are in ms and the clock in microseconds, hence the factor 1000.
    while (next < times_ms.size() && from >= times_ms[next] * 1000) {
      if (times_ms[next] == 16000) {
        // Row 190 is the second row of the band. One pixel in a glyph colour, 101..104, is enough;
        // background 100 does not count.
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
  // The machine holds a pointer to rec, which is destroyed before s at the end of the test, so the
  // observer has to come off first.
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
