// The scroller frame by frame: glyph spacing, speeds, restart, colour commands.
#include <gtest/gtest.h>

#include <set>

#include "show_fixture.h"

namespace intro_test {
namespace {

constexpr int band_top = 189;

// Screen columns of row `r` of the band showing glyph column `c`.
std::vector<int> columns_showing(Show& s, int r, int c) {
  std::vector<int> xs;
  for (int x = 0; x < 304; ++x) {
    if (s.screen(x, band_top + r) == glyph_pixel(r, c)) xs.push_back(x);
  }
  return xs;
}

std::set<int> gaps(const std::vector<int>& xs) {
  std::set<int> d;
  for (std::size_t i = 1; i < xs.size(); ++i) d.insert(xs[i] - xs[i - 1]);
  return d;
}

TEST(Scroller, CarriedValuesSetGlyphsEightPixelsApartOverlappingOneColumn) {
  Show s;
  set_text(s.b(), "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA{restart}");
  s.begin_band();
  s.frames(400);
  for (int r = 0; r < 10; ++r) {
    std::vector<int> first = columns_showing(s, r, 0);
    ASSERT_GE(first.size(), 30u);
    EXPECT_EQ(gaps(first), std::set<int>{8}) << "row " << r;
    EXPECT_TRUE(columns_showing(s, r, 8).empty()) << "the last column is covered by the next glyph";
  }
}

TEST(Scroller, BandShowsColourZeroUntilTheFirstGlyphArrives) {
  Show s;
  set_text(s.b(), "A{restart}");
  s.begin_band();
  s.frame();  // the glyph is drawn into the entry zone and moved one pixel
  for (int x = 0; x < 303; ++x) EXPECT_EQ(s.screen(x, band_top), 0) << x;
  EXPECT_EQ(s.screen(303, band_top), glyph_pixel(0, 0));
  s.frame();
  EXPECT_EQ(s.screen(301, band_top), 0);
  EXPECT_EQ(s.screen(302, band_top), glyph_pixel(0, 0));
  EXPECT_EQ(s.screen(303, band_top), glyph_pixel(0, 1));
}

TEST(Scroller, SpeedZeroHoldsTheBandOneFrameForEachGlyphRead) {
  Show s;
  s.b().set_word(data_at::scroll_speed, 9);  // a glyph every frame
  set_text(s.b(),
           "AAAA{slower}{slower}{slower}{slower}{slower}{slower}{slower}{slower}{slower}AAA{faster}"
           "A{restart}");
  s.begin_band();
  s.frames(4);
  std::vector<std::uint8_t> before(304);
  for (int x = 0; x < 304; ++x) before[static_cast<std::size_t>(x)] = s.screen(x, band_top);
  ASSERT_EQ(before[303], glyph_pixel(0, 8));
  // Frames 5 to 7 each read one glyph at speed 0: the band stands still.
  for (int f = 0; f < 3; ++f) {
    s.frame();
    EXPECT_EQ(s.b().sword(data_at::scroll_speed), 0);
    for (int x = 0; x < 304; ++x)
      ASSERT_EQ(s.screen(x, band_top), before[static_cast<std::size_t>(x)]) << x;
  }
  s.frame();  // FASTER: the move of this very frame uses speed 1
  EXPECT_EQ(s.b().sword(data_at::scroll_speed), 1);
  EXPECT_EQ(s.screen(302, band_top), before[303]);
}

TEST(Scroller, RestartCostsNoFrame) {
  Show s;
  set_text(s.b(), "A{restart}");
  s.begin_band();
  s.frames(8);  // A read in frame 1; due again in frame 9
  EXPECT_EQ(s.b().sword(data_at::scroll_index), 0);
  std::uint64_t f = s.frame_now();
  s.frame();
  EXPECT_EQ(s.frame_now(), f + 1);
  EXPECT_EQ(s.b().sword(data_at::scroll_index), 0) << "restart, then the first byte, in one frame";
  EXPECT_EQ(s.b().byte(data_at::scrolled_since_glyph), 1) << "a glyph was drawn in that frame";
}

TEST(Scroller, SpeedEqualToGlyphWidthDrawsAGlyphEveryFrameWithoutOverlap) {
  Show s;
  s.b().set_word(data_at::scroll_speed, 9);
  set_text(s.b(), "A{restart}");
  s.begin_band();
  s.frames(60);
  std::vector<int> first = columns_showing(s, 0, 0), last = columns_showing(s, 0, 8);
  EXPECT_EQ(gaps(first), std::set<int>{9});
  EXPECT_EQ(gaps(last), std::set<int>{9}) << "every column of every glyph shows";
}

TEST(Scroller, WideStepsShowBytesCarriedOverFromTheRowBelow) {
  Show s;
  s.b().set_word(data_at::scroll_speed, 5);  // n = 2, glyphs 10 apart, one column between
  set_text(s.b(), "A{restart}");
  s.begin_band();
  s.frames(1000);  // long enough for the band's first zero bytes to have passed
  for (int r = 0; r < 10; ++r) {
    std::vector<int> first = columns_showing(s, r, 0);
    ASSERT_GE(first.size(), 20u);
    EXPECT_EQ(gaps(first), std::set<int>{10});
    // The column before each glyph is the carried-over byte.
    for (int x : first) {
      if (x == 0) continue;
      std::uint8_t v = s.screen(x - 1, band_top + r);
      if (r < 9) {
        EXPECT_GT(pixel_row(v), r) << "row " << r << " x " << x - 1 << ": a byte of a row below";
      } else {
        EXPECT_EQ(pixel_row(v), 9) << "the last row repeats its own bytes";
      }
    }
  }
}

TEST(Scroller, NewSlotLoadsUnturnedThenTurnsFromTheNextFrame) {
  Show s;
  set_text(s.b(), "{cycle 100 105 0}A{restart}");
  s.begin_band();
  Player p = s.player();
  p.scroller_frame();
  for (int i = 0; i < 15; ++i) EXPECT_EQ(s.dac(300 + i), s.pal(300 + i)) << i;
  p.cycle_palettes();
  p.scroller_frame();
  for (int c = 0; c < 5; ++c) {
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(s.dac(300 + 3 * c + k), s.pal(300 + 3 * ((c + 1) % 5) + k)) << c;
  }
}

TEST(Scroller, CycleDelayStepsEveryDelayPlusOneFrames) {
  Show s;
  set_text(s.b(), "{cycle 100 103 2}AAAAAAAAAAAA{restart}");
  s.begin_band();
  std::vector<int> turns;
  for (int f = 0; f < 10; ++f) {
    s.frame();
    // Rotation of colour 100 in work_palette: which picture colour it holds.
    for (int c = 0; c < 3; ++c) {
      if (s.b().byte(data_at::work_palette + 300) == s.pal(300 + 3 * c) &&
          s.b().byte(data_at::work_palette + 301) == s.pal(301 + 3 * c)) {
        turns.push_back(c);
      }
    }
  }
  EXPECT_EQ(turns, (std::vector<int>{1, 1, 1, 2, 2, 2, 0, 0, 0, 1}));
}

TEST(Scroller, DropLeavesTheRangeTurnedAndRestoreGivesThePictureColoursBack) {
  for (bool restore : {false, true}) {
    Show s;
    set_text(s.b(), std::string("{cycle 100 105 0}AAA") + (restore ? "{restore}" : "{drop}") +
                        "A{restart}");
    s.begin_band();
    s.frames(24);  // glyph 4, and with it the command, is read in frame 25
    std::vector<std::uint8_t> dac_before(15);
    for (int i = 0; i < 15; ++i) dac_before[static_cast<std::size_t>(i)] = s.dac(300 + i);
    s.frames(5);  // the restart in frame 33 would begin the slot again
    EXPECT_EQ(s.b().sword(data_at::cycle_last), -1);
    for (int c = 0; c < 5; ++c) {
      for (int k = 0; k < 3; ++k) {
        int i = 3 * c + k;
        if (restore) {
          EXPECT_EQ(s.dac(300 + i), s.pal(300 + i)) << c;
          EXPECT_EQ(s.b().byte(static_cast<std::uint16_t>(data_at::work_palette + 300 + i)),
                    s.pal(300 + i));
        } else {
          // Turned 24 times by frame 24's end; frame 24 loaded it turned 23 times.
          EXPECT_EQ(s.dac(300 + i), dac_before[static_cast<std::size_t>(i)]);
          EXPECT_EQ(s.dac(300 + i), s.pal(300 + 3 * ((c + 23) % 5) + k)) << c;
        }
      }
    }
  }
}

TEST(Scroller, CopyColoursLoadsTheDacBeforeTheFramesRetraceWait) {
  Show s;
  set_text(s.b(), "{copy 200 205 100}A{restart}");
  s.begin_band();
  bool seen_during_wait = false;
  Recorder rec;
  rec.on = [&](const pc::Machine& m, std::uint64_t from, std::uint64_t to) {
    // The retrace wait is the one span longer than a port access.
    if (to - from > 100 && m.vga().dac()[300] == s.pal(600) && m.vga().dac()[314] == s.pal(614)) {
      seen_during_wait = true;
    }
  };
  s.m().add_time_observer(&rec);
  s.frame();
  s.m().remove_time_observer(&rec);
  EXPECT_TRUE(seen_during_wait);
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(s.dac(300 + i), s.pal(600 + i));
    EXPECT_EQ(s.b().byte(static_cast<std::uint16_t>(data_at::work_palette + 300 + i)),
              s.pal(600 + i));
  }
  const std::uint16_t expect[5] = {600, 615, 300, 15, 100};
  for (int k = 0; k < 5; ++k)
    EXPECT_EQ(s.b().word(static_cast<std::uint16_t>(data_at::copy_work + 2 * k)), expect[k]);
}

// Content outside the limits: defined effects, nothing outside the block.
TEST(Scroller, OutOfLimitCommandsAreIgnoredOrCut) {
  Show s;
  std::string text = "{drop}{restore}";                    // no slot active: nothing happens
  for (int i = 0; i < 22; ++i) text += "{cycle 10 12 0}";  // 20 slots at most
  text += "{cycle 50 40 0}{copy 250 255 254}{slower}{slower}A{restart}";
  set_text(s.b(), text);
  s.begin_band();
  s.frame();
  EXPECT_EQ(s.b().sword(data_at::cycle_last), 19);
  EXPECT_EQ(s.b().sword(data_at::scroll_speed), -1);
  // The copy stops at colour 255.
  EXPECT_EQ(s.dac(254 * 3), s.pal(250 * 3));
  EXPECT_EQ(s.dac(255 * 3 + 2), s.pal(251 * 3 + 2));
  // Speed below 0 moves the band as speed 0.
  std::uint8_t before = s.screen(303, band_top);
  s.frames(3);
  EXPECT_EQ(s.screen(303, band_top), before);
}

TEST(Scroller, TextWithoutRestartOrGlyphsNeverHangs) {
  Show s;
  for (int i = 0; i < scroll_text_bytes; ++i)
    s.b().set_byte(static_cast<std::uint16_t>(data_at::scroll_text + i), 'A');
  s.b().set_word(data_at::scroll_speed, 9);  // a glyph every frame
  s.begin_band();
  s.frames(4010);  // reads past the end go on at index 0
  EXPECT_EQ(s.b().sword(data_at::scroll_index), 9);

  Show t;
  for (int i = 0; i < scroll_text_bytes; ++i)
    t.b().set_byte(static_cast<std::uint16_t>(data_at::scroll_text + i), SCROLL_FASTER);
  t.begin_band();
  std::uint64_t f = t.frame_now();
  t.frames(3);
  EXPECT_EQ(t.frame_now(), f + 3) << "a frame that meets no glyph stops reading";
}

TEST(Scroller, OversizedBandIsCutToTheBuffer) {
  Show s;
  s.b().set_word(data_at::glyph_height, 200);
  s.b().set_word(data_at::band_width, 60000);
  s.b().set_word(data_at::glyph_width, 0);
  BandShape shape = s.player().band();
  EXPECT_EQ(shape.rows, 50);
  EXPECT_EQ(shape.glyph_width, 1);
  EXPECT_LE(shape.stride * shape.rows, band_buffer_bytes);
  std::vector<std::uint8_t> cycle_tables(s.b().data.data() + data_at::reserved_863a,
                                         s.b().data.data() + data_at::closing_text);
  set_text(s.b(), "A{restart}");
  s.begin_band();
  s.frames(5);
  EXPECT_TRUE(std::equal(cycle_tables.begin(), cycle_tables.end(),
                         s.b().data.data() + data_at::reserved_863a))
      << "the band stays inside band_buffer";
}

}  // namespace
}  // namespace intro_test

namespace intro_test {
namespace {

TEST(Scroller, OffsetTablesPlaceEachPixelWithSixteenBitSums) {
  Show s;
  s.b().set_word(data_at::band_row_steps, 65000);  // row 0 at 65000: wraps with the column offsets
  for (int r = 1; r < 10; ++r)
    s.b().set_word(static_cast<std::uint16_t>(data_at::band_row_steps + 2 * r), 640);
  for (int x = 0; x < 304; ++x)
    s.b().set_word(static_cast<std::uint16_t>(data_at::band_column_offsets + 2 * x),
                   static_cast<std::uint16_t>(1000 + x * 321));
  set_text(s.b(), "A{restart}");
  s.begin_band();
  s.frames(3);  // glyph columns 0..2 at band columns 301..303
  for (int r = 0; r < 10; ++r) {
    for (int c = 0; c < 3; ++c) {
      int x = 301 + c;
      std::uint16_t at = static_cast<std::uint16_t>(65000 + 640 * r + 1000 + x * 321);
      EXPECT_EQ(s.pc.vga().a000()[at], glyph_pixel(r, c)) << r << "," << c;
    }
  }
}

TEST(Scroller, GlyphCutPastTheSheetReadsTheDataAreaAsTheImageLaysItOut) {
  Show s;
  s.b().set_word(data_at::glyph_offsets + 2 * 'B', 63990);  // rows 1.. lie past the sheet's end
  s.b().set_word(data_at::glyph_height, 2);
  s.b().set_word(data_at::band_width, 304);
  set_text(s.b(), "B{restart}");
  s.begin_band();
  // Font offset 0x000B + 63990 + 320 = 0xFB41 is data area offset 0x0141 (in fade_current).
  s.b().set_byte(0x0141, 0x77);
  s.frame();
  EXPECT_EQ(s.b().byte(static_cast<std::uint16_t>(data_at::band_buffer + 313 + 303)), 0x77);
}

}  // namespace
}  // namespace intro_test
