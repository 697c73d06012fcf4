// What the screen shows at chosen moments: the menu's entry box, its turns
// and ignored keys, the title prompt, the role panel, the version tag, and
// the hand-off screen's timed marks.
#include <gtest/gtest.h>

#include "bbs_settings.h"
#include "member_run.h"
#include "pc/cp437.h"

namespace membertest {
namespace {

const char* const entries[5] = {
    "    Apply for Artist     ", "    Apply for Coder      ", "   Apply for musician    ",
    "    Apply for Writer     ", "   Apply for Courier    ",
};

// The run ends when the key script runs out, at the menu's next key wait.
TEST(MemberScreens, MenuShowsTheEntryInItsBox) {
  testkit::Pc pc(std::string(no_sound) + "<Enter>");
  EXPECT_EQ(run_memberapp(pc).exit_code, 255);
  EXPECT_EQ(pc.row_text(20, 26, 25), entries[0]);
  for (int x = 26; x <= 50; ++x) EXPECT_EQ(pc.attr_at(x, 20), 15) << x;
  EXPECT_EQ(pc.row_text(25, 36, 45), "Artist:Brume  Coder:Brume    QOR app v1.0    ");
  EXPECT_EQ(pc.attr_at(74, 25), 7);
  EXPECT_EQ(pc.row_text(23, 22, 34), "Press Up or Down arrows to select!");
}

TEST(MemberScreens, MenuTurnsAroundAndIgnoresOtherKeys) {
  struct Case {
    const char* keys;
    int entry;
  } cases[] = {
      {"<Left>", 5},
      {"<Right> <Right> <Right> <Right> <Right>", 1},
      {"<Right> <Right> <Left>", 2},
      {"<Left> <Left> <Right>", 5},
      {"\"x\" <Enter> <Space> <Home> \"M\"", 1},
      {"<Right> <Right> \"q\" <Tab>", 3},
  };
  for (const Case& c : cases) {
    testkit::Pc pc(std::string(no_sound) + "<Enter> " + c.keys);
    EXPECT_EQ(run_memberapp(pc).exit_code, 255) << c.keys;
    // Entry 5 is one cell shorter; the slide has left the 25th cell blank.
    EXPECT_EQ(pc.row_text(20, 26, 25), (std::string(entries[c.entry - 1]) + " ").substr(0, 25))
        << c.keys;
  }
}

TEST(MemberScreens, EscDuringTheTitlePromptIsIgnored) {
  testkit::Pc pc(std::string(no_sound) + "<Esc> <Space> <Esc> <Enter>");
  EXPECT_EQ(run_memberapp(pc).exit_code, 255);
  EXPECT_EQ(pc.row_text(20, 26, 25), entries[0]);  // Enter, and only Enter, led to the menu
}

TEST(MemberScreens, TitlePromptShimmersUnderTheTitle) {
  testkit::Pc pc{no_sound};  // the script ends during the prompt
  EXPECT_EQ(run_memberapp(pc).exit_code, 255);
  EXPECT_EQ(pc.row_text(24, 30, 15), "HIT TO MOVE ON!");
}

TEST(MemberScreens, RolePanelAndVersionTag) {
  struct Case {
    Position position;
    const char* rows[6];
  } cases[] = {
      {artist,
       {"bigest ansi[...........]", "how much can ya draw a month?", "[......................]",
        "Years draw'n[.........]", "specialize in?Ascii/Vga/Ansi? ", "[......................]"}},
      {coder,
       {"bigest prog[...........]", "how much can ya code a month?", "[......................]",
        "Years code'n[.........]", "specialize in?loaders/Apps/etc", "[......................]"}},
      {musician,
       {"bigest mod?[...........]", "how much can ya make a month?", "[......................]",
        "Years in music[........]", "specialize in?Mods/Midi/S3m/669", "[......................]"}},
      {writer,
       {"bigest work[...........]", "how much can ya make a month?", "[......................]",
        "Years write'n[.........]", "specialize in?H∙P/LiTs", "[......................]"}},
      {courier,
       {"bigest bill[...........]", "how much can ya call a month?", "[......................]",
        "Years courie'n[.........]", "specialize in? Inet or bbs's", "[......................]"}},
  };
  for (const Case& c : cases) {
    // Through the form with every field empty, the script ends in the panel's first field.
    std::string keys = std::string(no_sound) + "<Enter> ";
    for (int i = 1; i < c.position; ++i) keys += "<Right> ";
    keys += "<Up> ";
    for (int i = 0; i < 17; ++i) keys += "<Enter> ";
    testkit::Pc pc(keys);
    EXPECT_EQ(run_memberapp(pc).exit_code, 255);
    for (int i = 0; i < 6; ++i) {
      const std::string want = c.rows[i];
      const std::string shown = pc.row_text(14 + i, 47, 31);
      EXPECT_EQ(shown.substr(0, want.size()), want) << "row " << 14 + i;
      EXPECT_EQ(pc.attr_at(47, 14 + i), 8);
    }
    EXPECT_EQ(pc.row_text(25, 35, 6), " v1.0 ");
    for (int x = 35; x <= 40; ++x) EXPECT_EQ(pc.attr_at(x, 25), 15);
    EXPECT_EQ(pc.row_text(25, 1, 4), "▄▄▄▄");
  }
}

TEST(MemberScreens, HandOffMarksComeUpInTurn) {
  Answers empty;
  testkit::Pc pc(std::string(no_sound) + "<Enter> " + application_keys(empty, artist) + "<Esc>");
  // Checked at every step of program time, so kept to a few cells.
  auto on_handoff = [&] {
    const std::string label = "Gathering user input";
    for (int i = 0; i < 20; ++i)
      if (pc.char_at(5 + i, 12) != static_cast<std::uint8_t>(label[i])) return false;
    return true;
  };
  auto mark = [&](int row) { return on_handoff() && pc.char_at(30, row) == 0xFE; };
  Watch handoff(pc, on_handoff);
  Watch mark1(pc, [&] { return mark(12); });
  Watch mark2(pc, [&] { return mark(13); });
  Watch mark3(pc, [&] { return mark(14); });
  Watch mark3_alone(pc, [&] { return mark(14) && !mark(13); });
  EXPECT_EQ(run_memberapp(pc).exit_code, 1);
  ASSERT_TRUE(handoff.seen() && mark1.seen() && mark2.seen() && mark3.seen());
  EXPECT_EQ(mark1.at_us() - handoff.at_us(), 200'000u);
  EXPECT_EQ(mark2.at_us() - handoff.at_us(), 600'000u);
  EXPECT_EQ(mark3.at_us() - handoff.at_us(), 1'200'000u);
  EXPECT_FALSE(mark3_alone.seen());
}

TEST(MemberScreens, HandOffScreenNamesWhereToSendTheFile) {
  Answers empty;
  // The script ends during the hand-off prompt.
  std::string keys = std::string(no_sound) + "<Enter> " + application_keys(empty, artist);
  keys.erase(keys.rfind("<Enter>"));
  testkit::Pc pc(keys);
  EXPECT_EQ(run_memberapp(pc).exit_code, 255);
  EXPECT_EQ(pc.row_text(4, 9, 61), "Please u/l you QOR app along with about 5 of your latest work");
  for (int row = 12; row <= 14; ++row) {
    EXPECT_EQ(pc.char_at(30, row), 0xFE);
    EXPECT_EQ(pc.attr_at(30, row), 7);
  }
  EXPECT_EQ(pc.row_text(25, 35, 15), "HIT TO MOVE ON!");
  // The board, number, password and address come from the build's settings.
  for (auto [row, setting] : {std::pair{5, settings::member_hq_board},
                              {5, settings::member_hq_phone},
                              {5, settings::member_new_user_password},
                              {6, settings::member_postal_address}}) {
    ASSERT_FALSE(setting.empty());
    EXPECT_NE(pc.row_text(row).find(pc::cp437::to_utf8(setting)), std::string::npos) << setting;
  }
  // Each at its column with a blank after it, clear of the words around it.
  const auto followed_by_blank = [&](int row, int x, std::string_view cp437) {
    return pc.row_text(row, x, static_cast<int>(cp437.size()) + 1) ==
           pc::cp437::to_utf8(cp437) + " ";
  };
  EXPECT_TRUE(followed_by_blank(5, 9, "to the WHQ"));
  EXPECT_TRUE(followed_by_blank(5, 20, settings::member_hq_board));
  EXPECT_TRUE(followed_by_blank(5, 39, "at"));
  EXPECT_TRUE(followed_by_blank(5, 42, settings::member_hq_phone));
  EXPECT_TRUE(followed_by_blank(5, 57, "nup:"));
  EXPECT_TRUE(followed_by_blank(5, 62, settings::member_new_user_password));
  EXPECT_TRUE(followed_by_blank(6, 9, "or mail it, disk and all, to:"));
  EXPECT_TRUE(followed_by_blank(6, 39, settings::member_postal_address));
}

}  // namespace
}  // namespace membertest
