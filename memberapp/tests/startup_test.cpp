// Start-up, music and exit: the device choice, the tune's failure lines, the
// exit codes, and the run-time error report on a file error, with the tune
// stopped on every way out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "file_size_limit.h"
#include "member_run.h"

namespace membertest {
namespace {

// Rows of the screen with their trailing blanks cut.
std::vector<std::string> rows(const testkit::Pc& pc) {
  std::vector<std::string> out;
  for (int r = 1; r <= 25; ++r) {
    std::string t = pc.row_text(r);
    t.erase(t.find_last_not_of(' ') + 1);
    out.push_back(t);
  }
  return out;
}

bool screen_has(const testkit::Pc& pc, const std::string& text) {
  return pc.screen_text().find(text) != std::string::npos;
}

TEST(MemberStartup, ExitCodes) {
  Answers some = full_answers(coder);
  struct Case {
    const char* name;
    std::string keys;
    bool tune;
    int code;
  } cases[] = {
      {"no sound", std::string(no_sound) + "<Enter> <Esc>", false, 1},
      {"with music", std::string(pc_speaker) + "<Enter> <Esc>", true, 0},
      {"an application with music",
       std::string(pc_speaker) + "<Enter> " + application_keys(some, coder) + "<Esc>", true, 0},
      {"Ctrl+Break in the menu", std::string(pc_speaker) + "<Enter> <Ctrl-Break>", true, 255},
      {"Ctrl+Break in the form", std::string(pc_speaker) + "<Enter> <Up> \"abc\" <Ctrl-Break>",
       true, 255},
      {"Ctrl+Break without music", std::string(no_sound) + "<Enter> <Ctrl-Break>", false, 255},
  };
  for (const Case& c : cases) {
    testkit::Pc pc(c.keys);
    if (c.tune) install_tune(pc);
    const RunResult r = run_memberapp(pc);
    EXPECT_EQ(r.exit_code, c.code) << c.name;
    EXPECT_EQ(r.music_played, c.tune) << c.name;
    if (c.code == 0) {
      EXPECT_FALSE(r.music_playing_at_return) << c.name;
    }
    EXPECT_FALSE(r.music_playing_after) << c.name;
  }
}

TEST(MemberStartup, CreditsCloseTheRun) {
  testkit::Pc pc(std::string(no_sound) + "<Enter> <Esc>");
  EXPECT_EQ(run_memberapp(pc).exit_code, 1);
  EXPECT_EQ(pc.row_text(1, 1, 48), "  ·∙ Coded by: Brume  Music by: Stone Heron ∙·  ");
  EXPECT_EQ(pc.attr_at(2, 1), 8);
  for (int r = 2; r <= 25; ++r) EXPECT_EQ(pc.row_text(r), std::string(80, ' '));
}

TEST(MemberStartup, TuneThatCannotStartPrintsTheReason) {
  struct Case {
    const char* name;
    const char* content;   // nullptr: no file
    std::size_t size = 0;  // else: that many zero bytes
    const char* line = "Not a mod";
  } cases[] = {
      {"missing", nullptr},
      {"empty", ""},
      {"not a module", "just some text\r\n"},
      {"more than DOS memory holds", nullptr, sound::free_memory_bytes + 1, "Out of memory"}};
  for (const Case& c : cases) {
    // Upper-case letters, digits and Esc at the device prompt are ignored.
    testkit::Pc pc("\"A\" \"1\" <Esc> \"a\"");
    if (c.content) std::ofstream(pc.dir() / "QORapp.dat", std::ios::binary) << c.content;
    if (c.size)
      std::ofstream(pc.dir() / "QORapp.dat", std::ios::binary) << std::string(c.size, '\0');
    const RunResult r = run_memberapp(pc);
    EXPECT_EQ(r.exit_code, 0) << c.name;
    EXPECT_FALSE(r.music_played) << c.name;

    const auto s = rows(pc);
    auto at = std::find(s.begin(), s.end(), "* The PC Speaker is not very good at playing modules");
    ASSERT_NE(at, s.end()) << c.name << "\n" << pc.screen_text();
    ASSERT_GE(at - s.begin(), 2);
    EXPECT_EQ(*(at - 1), "");
    EXPECT_EQ((at - 2)->substr(0, 27), "Select an output device : a");
    ASSERT_LE(at - s.begin() + 6, 24);
    EXPECT_EQ(at[1], "* Why not build a simple resistor D/A converter as");
    EXPECT_EQ(at[2], "* detailed in HARDWARE.DOC - its really great quality");
    EXPECT_EQ(at[3], "* and only costs a couple of pounds/dollars");
    EXPECT_EQ(at[4], "");
    EXPECT_EQ(at[5], c.line) << c.name;
  }
}

// A file error ends the program with the run-time report and the error number.
TEST(MemberStartup, FileErrorsEndTheProgramWithTheRunTimeReport) {
  struct Case {
    const char* abbreviation;
    bool full_disk;  // no more than 100 bytes of any file can be written
    int code;
  } cases[] = {{"a/", false, 123}, {"?x", false, 123}, {"ab", true, 101}};
  for (const Case& c : cases) {
    if (c.full_disk && !testkit::FileSizeLimit::supported) continue;
    Answers a;
    a.form[3] = c.abbreviation;
    testkit::Pc pc(std::string(pc_speaker) + "<Enter> " + application_keys(a, artist) + "<Esc>");
    install_tune(pc);
    std::optional<testkit::FileSizeLimit> full;
    if (c.full_disk) full.emplace(100);
    const RunResult r = run_memberapp(pc);
    full.reset();
    EXPECT_EQ(r.exit_code, c.code) << c.abbreviation;
    EXPECT_TRUE(r.music_played) << c.abbreviation;
    EXPECT_FALSE(r.music_playing_after) << c.abbreviation;
    EXPECT_TRUE(screen_has(pc, "Runtime error " + std::to_string(c.code))) << pc.screen_text();
    // Nothing was written anywhere else: the directory holds the tune (and
    // what could be written of the file, kept as a fragment).
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(pc.dir())) {
      (void)e;
      ++entries;
    }
    EXPECT_EQ(entries, c.full_disk ? 2 : 1) << c.abbreviation;
    if (c.full_disk) {
      EXPECT_EQ(pc.read_file("ab!QOR.app.partial").size(), 100u);
    }
  }
}

}  // namespace
}  // namespace membertest
