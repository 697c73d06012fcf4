/*
 * Checks how the terminal host turns what it knows of a terminal into settings for its output. The
 * capabilities come from a terminfo entry, or are built by hand here so that the rules can be
 * tested without a database. start_queries() decides what to ask the terminal, ReplyScanner picks
 * the replies out of the typed input and fills a TermAnswers, and choose_profile() joins
 * capabilities, COLORTERM, answers, the requested colours and the character set into one
 * TerminalProfile. refusal() stands apart, saying whether a terminal can be used at all.
 */
#include "hosts/terminal/terminal_profile.h"

#include <gtest/gtest.h>

#include <string>

#include "hosts/terminal/terminfo_caps.h"

namespace hosts::terminal {
namespace {

// Builds an entry that counts as found and able to place the cursor, so refusal() accepts it. The
// redefinable and repeat flags are not set here; a test that needs one sets it on the result.
TermCaps caps(const char* name, int colors, bool alternate, bool civis, bool linux_palette = false,
              bool direct = false) {
  TermCaps c;
  c.name = name;
  c.known = true;
  c.cursor_addressing = true;
  c.colors = colors;
  c.alternate_screen = alternate;
  c.cursor_visibility = civis;
  c.linux_palette = linux_palette;
  c.direct_color = direct;
  return c;
}

TEST(TerminalProfile, TermColortermAndAnswersChooseTheDefaults) {
  // Left not known, as for a TERM without an entry: the table expects 16 colours and xterm's
  // screens and modes for it all the same.
  TermCaps unknown;
  unknown.name = "no-such-terminal";
  const TermCaps xterm256 = caps("xterm-256color", 256, true, true);
  const TermCaps xterm = caps("xterm", 8, true, true);
  const TermCaps linux_console = caps("linux", 8, false, true, true);
  const TermCaps vt100 = caps("vt100", -1, false, false);
  const TermCaps vt220 = caps("vt220", -1, false, true);
  const TermCaps direct = caps("xterm-direct", 1 << 24, true, true, false, true);
  const TermCaps tmux = caps("tmux-256color", 256, true, true);
  // Differs from the tmux entry in its name and this flag alone, and its row expects DAC pictures
  // in 256 colours where the tmux row does not.
  TermCaps redefinable = caps("other-256color", 256, true, true);
  redefinable.redefinable = true;
  struct Case {
    // A reference into the locals above, which outlive the table.
    const TermCaps& term;
    const char* colorterm;
    bool kitty_answer;
    TerminalColors requested;
    ColorMode colors;
    PaletteStyle palette;
    bool alternate, cursor, xterm_modes;
    bool dac;  // pictures in the 256 colours redefined to the DAC
  };
  using TC = TerminalColors;
  using CM = ColorMode;
  const PaletteStyle osc4 = PaletteStyle::osc4, lx = PaletteStyle::linux_console;
  // An explicit request beats COLORTERM: xterm-256color with "truecolor" but c16 requested gives
  // c16. COLORTERM counts for the values "truecolor" and "24bit", so "yes" leaves 256 colours, and
  // it does not lift the Linux console from its palette or a VT100 from mono. xterm-direct reaches
  // truecolor with COLORTERM empty, by its own entry.
  const Case cases[] = {
      {xterm256, "", false, TC::automatic, CM::c256, osc4, true, true, true, true},
      {xterm256, "truecolor", false, TC::automatic, CM::truecolor, osc4, true, true, true, true},
      {xterm256, "24bit", true, TC::automatic, CM::truecolor, osc4, true, true, true, true},
      {xterm256, "yes", false, TC::automatic, CM::c256, osc4, true, true, true, true},
      {xterm256, "truecolor", false, TC::c16, CM::c16, osc4, true, true, true, false},
      {xterm, "", false, TC::automatic, CM::c16, osc4, true, true, true, true},
      {direct, "", false, TC::automatic, CM::truecolor, osc4, true, true, true, true},
      {linux_console, "", false, TC::automatic, CM::palette, lx, false, true, false, false},
      {linux_console, "truecolor", false, TC::automatic, CM::palette, lx, false, true, false,
       false},
      {linux_console, "", false, TC::c256, CM::c256, lx, false, true, false, false},
      {vt100, "", false, TC::automatic, CM::mono, osc4, false, false, false, false},
      {vt100, "truecolor", false, TC::automatic, CM::mono, osc4, false, false, false, false},
      {vt220, "", false, TC::automatic, CM::mono, osc4, false, true, false, false},
      {vt220, "", false, TC::palette, CM::palette, osc4, false, true, false, true},
      {unknown, "", false, TC::automatic, CM::c16, osc4, true, true, true, false},
      {tmux, "", false, TC::automatic, CM::c256, osc4, true, true, true, false},
      {tmux, "", false, TC::palette, CM::palette, osc4, true, true, true, true},
      {redefinable, "", false, TC::automatic, CM::c256, osc4, true, true, true, true},
      {unknown, "truecolor", true, TC::automatic, CM::truecolor, osc4, true, true, true, false},
  };
  for (const Case& c : cases) {
    // Style 2 stands for a terminal that reported its cursor, -1 for one that did not. The table's
    // screen, mode and keyboard columns hold for UTF-8 output; the second pass expects those
    // features off.
    for (auto [utf8, style] : {std::pair{true, 2}, {false, 2}, {true, -1}}) {
      TermAnswers answers;
      answers.kitty_keyboard = c.kitty_answer;
      answers.cursor_style = style;
      const TerminalProfile p = choose_profile(c.term, c.colorterm, answers, c.requested, utf8);
      const std::string what = c.term.name + " COLORTERM=" + c.colorterm +
                               " --colors=" + std::string(word_of(colors_words, c.requested));
      // Not masked by utf8, unlike the alternate screen: the character set must not change the
      // colour mode.
      EXPECT_EQ(p.writer.colors, c.colors) << what;
      EXPECT_EQ(p.writer.utf8, utf8) << what;
      EXPECT_EQ(p.writer.palette, c.palette) << what;
      // CP437 output is for BBS terminals: none of xterm's screens or modes.
      EXPECT_EQ(p.alternate_screen, c.alternate && utf8) << what;
      EXPECT_EQ(p.writer.cursor_visibility, c.cursor) << what;
      EXPECT_EQ(p.xterm_modes, c.xterm_modes && utf8) << what;
      // Shapes only where the terminal said what its cursor was.
      EXPECT_EQ(p.writer.cursor_shape, c.xterm_modes && utf8 && style >= 0) << what;
      // The reported style is passed on even where no shapes are sent.
      EXPECT_EQ(p.cursor_style, style) << what;
      EXPECT_EQ(p.kitty_keyboard, c.kitty_answer && utf8) << what;
      EXPECT_EQ(p.writer.graphics_palette, c.dac) << what;
    }
  }
}

TEST(TerminalProfile, OnlyATerminalThatCannotPlaceTheCursorIsRefused) {
  TermCaps dumb;
  dumb.name = "dumb";
  dumb.known = true;
  // An empty string means accepted; otherwise the text is the message for the user, which has to
  // name the TERM value and an option that works without a terminal.
  const std::string why = refusal(dumb);
  EXPECT_NE(why.find("TERM=dumb"), std::string::npos) << why;
  EXPECT_NE(why.find("--video=none"), std::string::npos) << why;
  EXPECT_EQ(refusal(caps("vt100", -1, false, false)), "");
  TermCaps unset;
  EXPECT_EQ(refusal(unset), "");  // no TERM, or one without an entry: tried
}

TEST(TerminalProfile, TerminfoEntriesAreRead) {
  const TermCaps dumb = read_terminfo("dumb");
  // Stops the test here if the entry is not found, since the later expectations rest on the same
  // database.
  ASSERT_TRUE(dumb.known) << "the terminfo database (ncurses-base) is needed";
  EXPECT_FALSE(dumb.cursor_addressing);
  const TermCaps vt100 = read_terminfo("vt100");
  EXPECT_TRUE(vt100.cursor_addressing);
  // A bound rather than a value, so it also holds for a count of -1, which the hand-built vt100
  // uses for no colours.
  EXPECT_LT(vt100.colors, 8);
  EXPECT_FALSE(vt100.alternate_screen);
  EXPECT_FALSE(vt100.cursor_visibility);
  const TermCaps linux_console = read_terminfo("linux");
  EXPECT_TRUE(linux_console.linux_palette);
  EXPECT_FALSE(linux_console.alternate_screen);
  const TermCaps xterm = read_terminfo("xterm-256color");
  EXPECT_EQ(xterm.colors, 256);
  EXPECT_TRUE(xterm.alternate_screen);
  EXPECT_FALSE(xterm.linux_palette);
  EXPECT_TRUE(xterm.redefinable);
  EXPECT_TRUE(xterm.repeat);
  const TermCaps tmux = read_terminfo("tmux-256color");
  EXPECT_FALSE(tmux.redefinable);
  EXPECT_FALSE(tmux.repeat);
  // Characters are repeated (REP) only where the entry says the terminal can.
  EXPECT_TRUE(choose_profile(xterm, "", {}, TerminalColors::automatic, true).writer.repeat);
  EXPECT_FALSE(choose_profile(tmux, "", {}, TerminalColors::automatic, true).writer.repeat);
  EXPECT_FALSE(read_terminfo("no-such-terminal").known);
  // A null name is what getenv() gives when TERM is unset.
  EXPECT_FALSE(read_terminfo(nullptr).known);
}

TEST(TerminalReplies, RepliesAreTakenOutAndKeysKept) {
  struct Case {
    // One string for each feed(), so a reply can be cut at any byte.
    std::vector<std::string> reads;
    bool kitty, attributes;
    std::string other;
    int cursor_style = -1;
  };
  // In the third case the reads join to a, Esc [?1u, Esc [A, Esc [?6c, b. The first and last
  // sequences are the keyboard and attributes replies and go; the Up key between them stays,
  // leaving a, Esc [A, b. A sequence that merely resembles a reply, Esc [?25h, is kept whole.
  const Case cases[] = {
      {{"\x1b[?0u\x1b[?62;22c"}, true, true, ""},
      {{"\x1b[?1;2c"}, false, true, ""},
      // Split across reads, keys typed around the replies.
      {{"a\x1b", "[?", "1u\x1b[", "A\x1b[?6", "c", "b"}, true, true, "a\x1b[Ab"},
      // A lone Esc typed, nothing answered.
      {{"\x1b"}, false, false, "\x1b"},
      {{"\x1b[?25h"}, false, false, "\x1b[?25h"},
      // The cursor style, split; unknown to the terminal (0 $ r).
      {{"\x1bP1$r2", " q\x1b\\\x1b[?1c"}, false, true, "", 2},
      {{"\x1bP0$r\x1b\\\x1b[?1c"}, false, true, "", -1},
  };
  for (const Case& c : cases) {
    ReplyScanner s;
    for (const std::string& r : c.reads) s.feed(r);
    // A trailing Esc may be a key or the start of a reply, so this comes after the last read and
    // before take_other(), which must then return it.
    s.flush();
    EXPECT_EQ(s.kitty_keyboard(), c.kitty) << testing::PrintToString(c.reads);
    EXPECT_EQ(s.attributes_seen(), c.attributes) << testing::PrintToString(c.reads);
    EXPECT_EQ(s.take_other(), c.other) << testing::PrintToString(c.reads);
    TermAnswers answers;
    s.fill(answers);
    EXPECT_EQ(answers.cursor_style, c.cursor_style) << testing::PrintToString(c.reads);
  }
}

// What the start asks: nothing a multiplexer would take for a title (the
// kitty graphics query is an APC, which tmux and screen show as one), the
// cursor style where shapes are sent, the device attributes last.
TEST(TerminalReplies, TheStartsQueriesSuitTheTerminal) {
  const TermCaps xterm = caps("xterm-256color", 256, true, true);
  const TermCaps tmux = caps("tmux-256color", 256, true, true);
  const TermCaps screen = caps("screen", 8, true, true);
  const TermCaps linux_console = caps("linux", 8, false, true, true);
  // The first is just the opening of the graphics query, enough to find it whatever follows; the
  // second is the whole request for the cursor style.
  const std::string kitty_query = "\x1b_G", style_query = "\x1bP$q q\x1b\\";
  struct Case {
    const TermCaps& term;
    const char* tmux_env;
    bool kitty_query, style_query;
  };
  // The two xterm rows differ only in the TMUX value: inside tmux the graphics query goes and the
  // style query stays. The tmux and screen rows have it empty, so there the name alone must give
  // the multiplexer away.
  const Case cases[] = {
      {xterm, "", true, true},           {xterm, "/tmp/tmux-0/default,1,0", false, true},
      {tmux, "", false, true},           {screen, "", false, true},
      {linux_console, "", false, false},
  };
  for (const Case& c : cases) {
    const bool multiplexer = in_multiplexer(c.term, c.tmux_env, "");
    const std::string q = start_queries(c.term, TerminalGraphics::automatic, multiplexer);
    EXPECT_EQ(q.find(kitty_query) != std::string::npos, c.kitty_query) << c.term.name;
    EXPECT_EQ(q.find(style_query) != std::string::npos, c.style_query) << c.term.name;
    // rfind() from position 0 can match only at the start, so the keyboard query has to come
    // first.
    EXPECT_EQ(q.rfind("\x1b[?u", 0), 0u);
    // Replies come in the order of the queries, so once this one is answered, an earlier query
    // still without a reply will not get one.
    EXPECT_TRUE(q.ends_with("\x1b[c")) << c.term.name;
  }
  // The third argument has the form of the STY variable that screen sets for its sessions; it is
  // enough by itself, under any TERM name.
  EXPECT_TRUE(in_multiplexer(xterm, "", "1234.pts-0.host"));
  EXPECT_FALSE(in_multiplexer(xterm, "", ""));
}

}  // namespace
}  // namespace hosts::terminal
