// The main sequence end to end: the device choice, the "Loading" line and
// its pauses in both runs, the menu's keys, the music stopped after the
// first pass, the exit codes and the final cursor.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#include "board_testing.h"
#include "boardapp/board_screens.h"
#include "pc/cp437.h"
#include "pc/text_page.h"

namespace {

using boardtest::application;
using boardtest::run_board;
using boardtest::to_first_field;

void copy_tune(testkit::Pc& pc) {
  std::filesystem::copy_file(std::filesystem::path(BBS_TUNE_DIR) / "VEXO.dat",
                             pc.dir() / "VEXO.dat");
}

std::string image_row(const pc::TextScreen& image, int row) {
  return pc::cp437::to_utf8(pc::ConstTextPage(image).chars(1, row, pc::text_columns));
}

// How each run ends: the exit code, the closing screen in rows 1 to 10, the
// cursor, and the program time, which adds up every pause of the run: the
// "Loading" dots, the "SLAP ME!" prompt (one cycle of 15 pauses, its key
// already waiting), the menu's rise at 7 or 8 ms a row, the closing rise at
// 7 ms and, with an application, the form and references rises (25 x 8 ms),
// the account page's (15 x 7 ms) and one "HIT RETURN!" cycle (21 x 40 ms).
TEST(BoardRun, EachRunEndsWithItsCodeCursorAndTime) {
  struct Case {
    std::string keys;
    bool tune;
    int exit_code, cursor_row;
    std::uint8_t attr;  // the text attribute left at the end
    std::uint64_t end_ms;
  };
  const std::string one = application({});
  for (const Case& c : {
           Case{"\"p\" <Esc>", false, 1, 11, 7, 2400 + 600 + 200 + 175},
           Case{"\"a\" <Esc>", true, 0, 25, 7, 3190 + 300 + 175 + 175},
           Case{"\"p\" <Space> " + one + "<Esc>", false, 1, 11, 7,
                2400 + 600 + 200 + (200 + 200 + 105 + 840) + 200 + 175},
           Case{"\"a\" <Space> " + one + "<Down> <Space>", true, 0, 25, 0x83,
                3190 + 300 + 175 + (200 + 200 + 105 + 840) + 175 + 175},
       }) {
    SCOPED_TRACE(c.keys.substr(0, 12));
    testkit::Pc pc(c.keys);
    if (c.tune) copy_tune(pc);
    EXPECT_EQ(run_board(pc), c.exit_code);
    for (int row = 1; row <= 10; ++row)
      EXPECT_EQ(pc.row_text(row), image_row(boardapp::closing_image, row));
    EXPECT_EQ(pc.con().wherex(), 1);
    EXPECT_EQ(pc.con().wherey(), c.cursor_row);
    EXPECT_EQ(pc.con().attr(), c.attr);
    // The menu's last pass put the underline cursor back.
    EXPECT_TRUE(pc.vga().cursor_visible());
    EXPECT_EQ(pc.vga().cursor_start_line(), 13);
    EXPECT_EQ(pc.vga().cursor_end_line(), 14);
    EXPECT_EQ(pc.now_ms(), c.end_ms);
  }
}

// A tune that does not start leaves its reason under the device list and the
// line of thanks, and the program ends with code 0.
TEST(BoardRun, ATuneThatDoesNotStartPrintsItsReason) {
  struct Case {
    const char* name;
    std::uintmax_t size;  // 0: no file
    const char* reason;
  };
  for (const Case& c : {Case{"missing", 0, "Not a mod"}, Case{"not a module", 3000, "Not a mod"},
                        Case{"too big", sound::free_memory_bytes + 1, "Out of memory"}}) {
    SCOPED_TRACE(c.name);
    testkit::Pc pc("\"a\"");
    if (c.size) {
      std::ofstream(pc.dir() / "VEXO.dat") << "not a module";
      std::filesystem::resize_file(pc.dir() / "VEXO.dat", c.size);
    }
    EXPECT_EQ(run_board(pc), 0);
    // The device list from row 13: two devices, a blank line, the prompt with the echo.
    EXPECT_EQ(pc.row_text(13, 1, 3), "a. ");
    EXPECT_EQ(pc.row_text(16, 1, 27), "Select an output device : a");
    EXPECT_EQ(pc.row_text(18, 1, 75),
              "thanx for use'n KeM app coded by Brume Pc Sound really sucks!! go get a SB!");
    EXPECT_EQ(pc.row_text(19, 1, std::string(c.reason).size()), c.reason);
    EXPECT_EQ(pc.attr_at(1, 19), 8);
  }
}

// The screen as time passes: when the dots after "Loading" appear, and
// when the introduction screen replaces the start screen.
class LoadingWatch : public pc::TimeObserver {
 public:
  void time_passing(const pc::Machine& m, std::uint64_t from_us, std::uint64_t) override {
    const pc::ConstTextPage page(m.vga().b800());
    if (!intro_us && same_row(page, boardapp::intro_image, 15)) intro_us = from_us;
    for (int row = 1; row <= 25 && !intro_us; ++row) {
      const std::string text = page.chars(1, row, pc::text_columns);
      auto at = text.find("Loading");
      if (at == std::string::npos) continue;
      std::size_t dots = text.find_first_not_of('.', at + 7) - (at + 7);
      if (dot_times_us.size() <= dots) {
        if (dot_times_us.empty()) loading_us = from_us;
        dot_times_us.resize(dots + 1, from_us);
      }
    }
  }
  static bool same_row(pc::ConstTextPage page, const pc::TextScreen& image, int row) {
    const auto shown = page.row(row), wanted = pc::ConstTextPage(image).row(row);
    return std::equal(shown.begin(), shown.end(), wanted.begin());
  }
  std::vector<std::uint64_t> dot_times_us;  // [n]: when n dots first showed
  std::uint64_t loading_us = 0;
  std::optional<std::uint64_t> intro_us;
};

TEST(BoardRun, LoadingDotsKeepTheirPausesInBothRuns) {
  struct Case {
    const char* keys;
    std::vector<std::uint64_t> dots_ms;  // after "Loading" appeared
    std::uint64_t intro_ms;
  };
  // Without sound the seventh dot is followed at once by the introduction.
  for (const Case& c : {Case{"\"p\" <Esc>", {600, 1100, 1700, 2100, 2300, 2350}, 2400},
                        Case{"\"a\" <Esc>",
                             {700, 1400, 2000, 2600, 2900, 3000, 3100, 3150, 3160, 3170, 3180},
                             3190}}) {
    SCOPED_TRACE(c.keys);
    testkit::Pc pc(c.keys);
    copy_tune(pc);
    LoadingWatch watch;
    pc.machine().add_time_observer(&watch);
    run_board(pc);
    pc.machine().remove_time_observer(&watch);
    ASSERT_EQ(watch.dot_times_us.size(), c.dots_ms.size() + 1);
    for (std::size_t n = 1; n < watch.dot_times_us.size(); ++n)
      EXPECT_EQ((watch.dot_times_us[n] - watch.loading_us) / 1000, c.dots_ms[n - 1]) << n;
    ASSERT_TRUE(watch.intro_us.has_value());
    EXPECT_EQ((*watch.intro_us - watch.loading_us) / 1000, c.intro_ms);
  }
}

// After the hand-off prompt its key is the menu's first: Space starts a new
// application, Esc leaves, Up and Down move the highlight round, Return
// does nothing.  Each script ends where the screen is read.
TEST(BoardMenu, TheHandOffKeyIsTheMenusFirstKey) {
  struct Case {
    const char* keys;
    int exit_code;
    int highlighted_row;  // 0: the menu is gone
  };
  const std::string one_application = to_first_field + application({});
  for (const Case& c :
       {Case{"<Down>", 255, 18}, Case{"<Up>", 255, 18}, Case{"<Enter>", 255, 17},
        Case{"<Down> <Down>", 255, 17}, Case{"<char:65>", 255, 17}, Case{"<Esc>", 1, 0},
        Case{"<Down> <Space>", 1, 0}, Case{"<Space>", 255, 0}}) {
    SCOPED_TRACE(c.keys);
    testkit::Pc pc(one_application + c.keys);
    EXPECT_EQ(run_board(pc), c.exit_code);
    if (c.highlighted_row != 0) {
      const int other = c.highlighted_row == 17 ? 18 : 17;
      EXPECT_EQ(pc.row_text(17, 7, 17), "APPLY FOR VeXOnet");
      EXPECT_EQ(pc.row_text(18, 7, 17), "     QUiT        ");
      EXPECT_EQ(pc.attr_at(7, c.highlighted_row), 0x83);
      EXPECT_EQ(pc.attr_at(7, other), 0x0F);
      EXPECT_EQ(pc.row_text(15, 5, 22), "Press SpaceBar to pick");
      // Each entry write ends at the start of the next row.
      EXPECT_EQ(pc.con().wherex(), 1);
      EXPECT_EQ(pc.con().wherey(), c.highlighted_row + 1);
      // Every menu key is followed by the off-screen cursor shape (1, 0).
      EXPECT_EQ(pc.vga().cursor_start_line(), 1);
      EXPECT_EQ(pc.vga().cursor_end_line(), 0);
    } else if (c.exit_code == 1) {
      EXPECT_EQ(pc.row_text(1), image_row(boardapp::closing_image, 1));
    } else {
      // A second application has begun: the form with its first field.
      EXPECT_EQ(pc.row_text(4, 22, 20), "PERSONAL INFORMATION");
      std::string filler;
      for (int i = 0; i < 18; ++i) filler += "░";
      EXPECT_EQ(pc.row_text(5, 20, 18), filler);
    }
  }
}

TEST(BoardMusic, TheTuneStopsAfterTheFirstMenuPass) {
  // Sound Blaster ("h" when an output exists), one application, then a second.
  testkit::Pc pc("\"h\" <Space> " + application({}) + "<Space>");
  copy_tune(pc);
  boardtest::RecordingOut out(pc);
  pc.machine().set_audio_out(&out);
  EXPECT_EQ(run_board(pc), 255);  // the script ends in the second application's first field
  ASSERT_EQ(out.starts_ms.size(), 1u);
  ASSERT_EQ(out.stops_ms.size(), 1u);
  // Stopped when the first pass ended: the menu's rise (25 x 7 ms) and the
  // form's rise (25 x 8 ms) came after it, in silence.
  EXPECT_GE(pc.now_ms() - out.stops_ms[0], 25u * 7 + 25u * 8);
  EXPECT_EQ(pc.row_text(4, 22, 20), "PERSONAL INFORMATION");
}

TEST(BoardMusic, CtrlBreakAndFileErrorsStopTheTune) {
  struct Case {
    std::string keys;
    int code;
  };
  std::vector<std::string> bad(33);
  bad[1] = "?";
  for (const Case& c : {Case{"\"h\" <Space> <Ctrl-Break>", 255},
                        Case{"\"h\" <Space> " + application(bad) + "<Esc>", 123}}) {
    SCOPED_TRACE(c.keys);
    testkit::Pc pc(c.keys);
    copy_tune(pc);
    boardtest::RecordingOut out(pc);
    pc.machine().set_audio_out(&out);
    EXPECT_EQ(run_board(pc), c.code);
    EXPECT_EQ(out.starts_ms.size(), 1u);
    EXPECT_EQ(out.stops_ms.size(), 1u);
  }
}

}  // namespace
