// The run sequence: keys that end the show, the end screen and closing text.
#include <gtest/gtest.h>

#include "pc/scancodes.h"
#include "show_fixture.h"

namespace intro_test {
namespace {

// Whole microseconds of one frame at 70 Hz: the division gives 14285.
constexpr std::uint64_t frame_us = 1000000 / 70;

// A show with no transitions: what is left is the show loop and the end.
void make_quiet(Show& s) {
  s.b().set_byte(data_at::entry_effect, effect::show);
  s.b().set_byte(data_at::exit_effect, effect::none);
  // One glyph and a restart: the restart sets the scroll index back to -1, so the loop can draw
  // "A" for as long as the show runs.
  set_text(s.b(), "A{restart}");
}

// Plays the Show's own block, not a copy, so a test can still read the fields after the run.
int run(Show& s) {
  return s.pc.run([&](pc::Machine& m) { play(m, s.b()); });
}

TEST(Run, OnlyEscAndTheKeypadSignsEndTheShow) {
  for (const char* end_key : {"<Esc>", "<KP->", "<KP+>"}) {
    // None of the keys before end_key may end the show; had one got through the hook, the lower
    // time bound below would fail.
    Show s(std::string("<wait:200> <Enter> <wait:100> <Space> <wait:100> \"aZ1\" <Up> <Alt-D> ") +
           "<wait:600> " + end_key);
    make_quiet(s);
    EXPECT_EQ(run(s), 0);
    // The end key arrives at 200 + 100 + 100 + 600 ms; the show ends within a frame.
    EXPECT_GE(s.pc.now_us(), 1000000u) << end_key;
    // The loop looks for a key once a frame, after the band is drawn, so the end can come a little
    // after the key: two frames allow 28570 microseconds.
    EXPECT_LE(s.pc.now_us(), 1000000u + 2 * frame_us) << end_key;
    // run() reads the key from the BIOS queue after it leaves the loop.
    EXPECT_EQ(s.m().keyboard().queued(), 0u) << "the key that ends the show is consumed";
  }
}

TEST(Run, KeyHookPassesThreeMakeCodes) {
  // Covers all 256 byte values, so release codes such as 0x81 for Esc and the prefix bytes are
  // tested as well.
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(key_hook_passes(static_cast<std::uint8_t>(b)),
              b == pc::scan::esc || b == pc::scan::kp_minus || b == pc::scan::kp_plus)
        << b;
  }
}

TEST(Run, AKeyTypedBeforeTheStartEndsTheShowAfterTheEntryAndOneFrame) {
  Show s;
  s.b().set_byte(data_at::entry_effect, effect::dissolve);
  s.b().set_byte(data_at::exit_effect, effect::none);
  // The hook would drop an Enter, but this one is already in the BIOS queue, and the loop asks
  // just whether a key is waiting, not which.
  s.m().keyboard().type(pc::scan::enter, 13);  // Enter, before the hook is in place
  std::uint64_t f0 = s.frame_now();
  EXPECT_EQ(run(s), 0);
  // The loop draws a frame before it tests for a key, so one scroller frame plays even with the
  // key waiting from the start.
  EXPECT_EQ(s.frame_now() - f0, 161u) << "160 dissolve frames and one scroller frame";
  EXPECT_EQ(s.m().keyboard().queued(), 0u);
}

// A scripted key that falls due before the hook is in place (at the start,
// or during the start fade, which never waits) is in the BIOS queue when the
// hook goes in, exactly like a key typed before the program ran.
TEST(Run, AScriptedKeyDueBeforeTheHookEndsTheShowLikeOneTypedBeforeTheStart) {
  struct Case {
    const char* keys;
    bool start_fade;
  };
  // The key falls due 10 ms in, or right at the start, with the start fade on, and once at the
  // start with no fade.
  for (Case c : {Case{"<wait:10> \"a\"", true}, Case{"<wait:10> <Enter>", true},
                 Case{"\"a\"", true}, Case{"\"a\"", false}}) {
    // Sets up both runs alike, so that the way the key arrives is the one difference between them.
    auto prepare = [&](Show& s) {
      s.b().set_byte(data_at::start_effect, c.start_fade ? effect::fade : effect::none);
      s.b().set_byte(data_at::entry_effect, effect::dissolve);
      s.b().set_byte(data_at::exit_effect, effect::none);
      // Fills the end screen with dots in attribute 0x07, a pattern that is easy to recognise in
      // the last row.
      for (int i = 0; i < end_screen_bytes; i += 2) {
        s.b().set_byte(static_cast<std::uint16_t>(data_at::end_screen + i), '.');
        s.b().set_byte(static_cast<std::uint16_t>(data_at::end_screen + i + 1), 0x07);
      }
    };
    Show typed;  // the key in the BIOS queue before the program starts
    prepare(typed);
    typed.m().keyboard().type(pc::scan::letter('a'), 'a');
    // The reference run: its frame count is what the scripted run has to match, so the case stops
    // here if it fails.
    ASSERT_EQ(run(typed), 0);

    Show scripted(c.keys);
    prepare(scripted);
    EXPECT_EQ(run(scripted), 0) << c.keys << ": " << scripted.m().exit_reason;
    EXPECT_EQ(scripted.m().exit_reason, "") << c.keys;
    EXPECT_EQ(scripted.frame_now(), typed.frame_now())
        << c.keys << ": the dissolve's 160 frames and one scroller frame after the start";
    EXPECT_EQ(scripted.m().keyboard().queued(), 0u) << c.keys;
    EXPECT_EQ(scripted.pc.vga().mode(), pc::VideoMode::text80x25) << c.keys;
    // row_text counts rows from 1, so 25 is the bottom row of the screen.
    EXPECT_EQ(scripted.pc.row_text(25), std::string(80, '.')) << c.keys << ": the end screen";
  }
}

TEST(Run, TheHookFiltersDuringTheEntryTransition) {
  // The keys come at 500 and 600 ms; 160 dissolve frames at 70 a second last about 2.3 s, so the
  // hook is in place for both.
  Show s("<wait:500> <Enter> <wait:100> <Esc>");  // both arrive during the dissolve
  s.b().set_byte(data_at::entry_effect, effect::dissolve);
  s.b().set_byte(data_at::exit_effect, effect::none);
  std::uint64_t f0 = s.frame_now();
  EXPECT_EQ(run(s), 0);
  EXPECT_EQ(s.frame_now() - f0, 161u) << "Esc ends the show one frame after the dissolve";
  // The frame count alone would not show a leaked Enter, as the show would end at the same frame.
  // The queue does: run() reads one key, so a second would be left over.
  EXPECT_EQ(s.m().keyboard().queued(), 0u) << "Enter was dropped, Esc consumed";
}

TEST(Run, KeysDuringTheExitEffectStayQueued) {
  // Esc ends the loop at about 100 ms and the hook comes off before the exit dissolve, so the
  // Enter at 300 ms reaches the BIOS queue.
  Show s("<wait:100> <Esc> <wait:200> <Enter> \"x\"");
  s.b().set_byte(data_at::entry_effect, effect::show);
  s.b().set_byte(data_at::exit_effect, effect::dissolve);
  EXPECT_EQ(run(s), 0);
  ASSERT_EQ(s.m().keyboard().queued(), 1u)
      << "the Enter of the exit, unfiltered (and the x behind it)";
  EXPECT_EQ(s.m().keyboard().peek()->ascii, 13);
}

TEST(Run, EndsInTextModeWithTheEndScreenAndTheCursorAtRow23) {
  Show s("<wait:100> <Esc>");
  make_quiet(s);
  for (int i = 0; i < end_screen_bytes; i += 2) {
    // Gives each row its own letter, "A" in the first to "Y" in the 25th, so a screen that
    // scrolled or shifted by a row would not compare equal.
    s.b().set_byte(static_cast<std::uint16_t>(data_at::end_screen + i),
                   static_cast<std::uint8_t>('A' + i / 160));
    s.b().set_byte(static_cast<std::uint16_t>(data_at::end_screen + i + 1), 0x1E);
  }
  EXPECT_EQ(run(s), 0);
  EXPECT_EQ(s.pc.vga().mode(), pc::VideoMode::text80x25);
  // Rows count from 0 here, so this is the last row but one and the closing text has not scrolled
  // the screen.
  EXPECT_EQ(s.pc.vga().cursor_row(), 23);
  EXPECT_EQ(s.pc.vga().cursor_column(), 0);
  for (int i = 0; i < end_screen_bytes; ++i) {
    ASSERT_EQ(s.pc.vga().b800()[static_cast<std::uint16_t>(i)],
              s.b().byte(static_cast<std::uint16_t>(data_at::end_screen + i)))
        << i;
  }
  // The mode set to text brings back the default colours, whatever the show had loaded.
  EXPECT_EQ(s.pc.vga().dac(), pc::default_text_palette()) << "no fade on the end screen";
}

TEST(Run, EndScreenSizeAndClosingTextOutsideTheUsualValues) {
  struct Case {
    int size;
    int cells_shown;
  };
  // The size counts bytes and a cell takes two, so 10 bytes show 5 cells. 60000 is cut to the 4000
  // bytes of the screen, which is 2000 cells.
  for (Case c : {Case{0, 0}, Case{10, 5}, Case{60000, 2000}}) {
    Show s("<wait:100> <Esc>");
    make_quiet(s);
    for (int i = 0; i < end_screen_bytes; i += 2) {
      s.b().set_byte(static_cast<std::uint16_t>(data_at::end_screen + i), 'X');
      s.b().set_byte(static_cast<std::uint16_t>(data_at::end_screen + i + 1), 0x4E);
    }
    s.b().set_word(data_at::end_screen_size, static_cast<std::uint16_t>(c.size));
    // No "$" in the closing text: it ends at the field's 50th byte, before
    // the "Q" that follows the field.
    for (int i = 0; i < closing_text_bytes; ++i)
      s.b().set_byte(static_cast<std::uint16_t>(data_at::closing_text + i), '\r');
    // The 50th byte is the one line feed after 49 carriage returns, so a cursor in row 1 proves
    // that the last byte of the field was still printed.
    s.b().set_byte(data_at::closing_text + closing_text_bytes - 1, '\n');
    // The byte straight after the closing text: a "Q" on the screen would mean that printing ran
    // past the field.
    s.b().set_byte(data_at::dissolve_in_order, 'Q');
    EXPECT_EQ(run(s), 0);
    int shown = 0, q = 0;
    for (int i = 0; i < end_screen_bytes; i += 2) {
      shown += s.pc.vga().b800()[static_cast<std::uint16_t>(i)] == 'X';
      q += s.pc.vga().b800()[static_cast<std::uint16_t>(i)] == 'Q';
    }
    // Carriage returns and the line feed fill no cell, so the closing text does not disturb this
    // count.
    EXPECT_EQ(shown, c.cells_shown) << c.size;
    EXPECT_EQ(q, 0);
    EXPECT_EQ(s.pc.vga().cursor_row(), 1);
    EXPECT_EQ(s.pc.vga().cursor_column(), 0);
  }
}

// The closing text goes out through DOS: BEL beeps, BS steps back, TAB
// runs to the next multiple of 8 columns in blanks.
TEST(Run, ClosingTextControlCharacters) {
  Show s("<wait:100> <Esc>");
  make_quiet(s);
  for (int i = 0; i < end_screen_bytes; i += 2) {
    s.b().set_byte(static_cast<std::uint16_t>(data_at::end_screen + i), '.');
    s.b().set_byte(static_cast<std::uint16_t>(data_at::end_screen + i + 1), 0x07);
  }
  s.b().set_word(data_at::end_screen_size, end_screen_bytes);
  // Traced: "a" goes to column 0, the beep moves nothing, "b" goes to column 1, the backspace
  // steps back and "c" replaces it. The tab blanks columns 2 to 7, "d" lands in column 8, and the
  // cursor ends at 9.
  const std::string closing = "a\ab\bc\td$";
  for (std::size_t i = 0; i < closing.size(); ++i)
    s.b().set_byte(static_cast<std::uint16_t>(data_at::closing_text + i),
                   static_cast<std::uint8_t>(closing[i]));
  EXPECT_EQ(run(s), 0);
  EXPECT_EQ(s.pc.row_text(1), "ac      d" + std::string(71, '.'));
  EXPECT_EQ(s.pc.row_text(2), std::string(80, '.'));
  EXPECT_EQ(s.pc.vga().cursor_row(), 0);
  EXPECT_EQ(s.pc.vga().cursor_column(), 9);
}

TEST(Run, NoEntryEffectDrawsOnlyTheBand) {
  Show s("<wait:500> <Esc>");
  s.b().set_byte(data_at::entry_effect, 0);
  s.b().set_byte(data_at::exit_effect, effect::none);
  set_text(s.b(), "A{restart}");
  pc::Segment screen;
  pc::Palette dac{};
  // Calls the player's pieces itself instead of run(), whose last step switches to text mode
  // before a test could look at the show's screen.
  s.pc.run([&](pc::Machine& m) {
    Player p(m, s.b());
    m.bios_set_mode(0x13);
    p.hook_keyboard();
    p.run_entry_effect();
    // run() sets this count from the glyph width before its loop, so that the first frame reads a
    // glyph; a test that skips run() has to do it too.
    s.b().set_byte(data_at::scrolled_since_glyph, 9);
    // Keeps the order of run(): each frame is drawn and loaded first, and the palettes turn
    // afterwards for the next one.
    for (int i = 0; i < 40; ++i) p.scroller_frame(), p.cycle_palettes();
    // Copies the screen and the colours while the machine is still in mode 0x13.
    screen = m.vga().a000();
    dac = m.vga().dac();
  });
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      // Skips the band, rows 189 to 198 and 304 columns wide. The 16 columns to its right are
      // still checked and must stay 0.
      if (y >= 189 && y < 199 && x < 304) continue;
      ASSERT_EQ(screen[static_cast<std::uint16_t>(y * 320 + x)], 0) << x << "," << y;
    }
  }
  // Column 303 is the band's last visible one, next to where new glyphs enter from the right; the
  // shift accepts any colour from 16 to 31.
  EXPECT_EQ(screen[static_cast<std::uint16_t>(189 * 320 + 303)] >> 4, 1) << "the band is drawn";
  EXPECT_EQ(dac, pc::default_graphics_palette()) << "the colours the mode set left";
}

}  // namespace
}  // namespace intro_test
