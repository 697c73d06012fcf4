// The board application file, end to end: answers typed through the whole
// program and the file compared byte for byte with its layout table.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "board_testing.h"
#include "file_size_limit.h"

namespace {

using boardtest::application;
using boardtest::capacities;
using boardtest::expected_file;
using boardtest::run_board;
using boardtest::to_first_field;

std::size_t files_in(const std::filesystem::path& dir) {
  std::size_t n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) n += e.is_regular_file() ? 1 : 0;
  return n;
}

// Width, leading and trailing spaces of each line of a piece; the characters
// are the four the file art is drawn with (and the tag "Brume").
struct LineShape {
  std::size_t width, leading, trailing;
};

void expect_shape(const std::vector<std::string>& piece, const std::vector<LineShape>& shapes,
                  const char* name) {
  ASSERT_EQ(piece.size(), shapes.size()) << name;
  for (std::size_t i = 0; i < piece.size(); ++i) {
    const std::string& l = piece[i];
    SCOPED_TRACE(std::string(name) + " line " + std::to_string(i + 1));
    EXPECT_EQ(l.size(), shapes[i].width);
    EXPECT_EQ(l.find_first_not_of(' '), shapes[i].leading);
    EXPECT_EQ(l.size() - 1 - l.find_last_not_of(' '), shapes[i].trailing);
    std::string art = l;
    if (art.rfind("Brume", 0) == 0) art.replace(0, 5, "     ");
    for (unsigned char c : art)
      EXPECT_TRUE(c == ' ' || c == 0xDB || c == 0xDC || c == 0xDF) << int(c);
  }
}

TEST(BoardFileArt, PiecesHaveTheirGeometry) {
  using namespace boardapp::fileart;
  expect_shape(head_block_first, {{32, 15, 0}, {60, 3, 0}, {60, 2, 0}, {60, 2, 0}}, "head first");
  expect_shape(head_block_second, {{32, 15, 0}, {60, 3, 0}, {61, 2, 1}, {61, 2, 1}}, "head second");
  expect_shape(foot_block, {{60, 3, 1}, {60, 3, 4}, {60, 3, 3}, {60, 3, 4}, {60, 0, 5}}, "foot");
  expect_shape(personal_head_closing, {{60, 3, 55}}, "closing line");
  // The first line: a block of ▄ and █ with two inner spaces, ending with █.
  const std::string& top = head_block_first[0];
  EXPECT_EQ(static_cast<unsigned char>(top[15]), 0xDC);
  EXPECT_EQ(static_cast<unsigned char>(top[31]), 0xDB);
  EXPECT_EQ(std::count(top.begin() + 15, top.end(), ' '), 2);
  EXPECT_EQ(head_block_second[0], top);
  EXPECT_EQ(head_block_second[1], head_block_first[1]);
  EXPECT_EQ(foot_block[4].substr(0, 5), "Brume");
  EXPECT_EQ(personal_head_closing[0].substr(3, 2), "\xDF\xDF");
}

TEST(BoardFile, EmptyAnswersGiveTheBareLayoutInDashVexoApp) {
  testkit::Pc pc(to_first_field + application({}) + "<Esc>");
  EXPECT_EQ(run_board(pc), 1);
  const std::string file = pc.read_file("-VEXO.app");
  EXPECT_EQ(file, expected_file({}));
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 61);
  EXPECT_EQ(file.substr(file.size() - 2), "\r\n");
  EXPECT_EQ(files_in(pc.dir()), 1u);
}

// The file is written only once the hand-off prompt has ended: a run that
// stops while "HIT RETURN!" shimmers has put nothing on disk.
TEST(BoardFile, NothingIsWrittenBeforeTheHandOffPromptEnds) {
  testkit::Pc pc(to_first_field + application({}));
  EXPECT_EQ(run_board(pc), 255);
  EXPECT_EQ(pc.row_text(15, 30, 11), "HIT RETURN!");
  EXPECT_EQ(files_in(pc.dir()), 0u);
}

// Every field typed three characters past its capacity: each answer stops
// at the capacity; the account page's answers reach no file.
TEST(BoardFile, AnswersFullToCapacity) {
  std::vector<std::string> typed, kept;
  for (std::size_t i = 0; i < 33; ++i) {
    std::string t;
    for (int k = 0; k < capacities[i] + 3; ++k) t += static_cast<char>('A' + (i + k) % 26);
    if (i == 1) t = "QZ!";  // the abbreviation names the file
    if (i >= 30) t = std::string(capacities[i] + 3, "~^`"[i - 30]);  // the account page
    typed.push_back(t);
    kept.push_back(t.substr(0, capacities[i]));
  }
  testkit::Pc pc(to_first_field + application(typed) + "<Esc>");
  EXPECT_EQ(run_board(pc), 1);
  const std::string file = pc.read_file("QZ-VEXO.app");
  EXPECT_EQ(file, expected_file({kept.begin(), kept.begin() + 30}));
  for (int i = 30; i < 33; ++i) EXPECT_EQ(file.find(kept[i]), std::string::npos) << i;
  EXPECT_EQ(files_in(pc.dir()), 1u);
}

TEST(BoardFile, GraphicsAnswersAreWrittenAsSingleBytes) {
  std::vector<std::string> answers(33);
  answers[0] = "\xB0\xB1\xB2\xDB\x80\xFE";
  answers[1] = "\x81\xE1";
  answers[19] = "\xFE";
  answers[22] = "\xC9\xCD\xBB \x9B\xEB";
  answers[29] = std::string("\x80\xA0\xFD\xFE");
  testkit::Pc pc(to_first_field + application(answers) + "<Esc>");
  EXPECT_EQ(run_board(pc), 1);
  EXPECT_EQ(pc.read_file("\xC3\xBC\xC3\x9F-VEXO.app"),
            expected_file({answers.begin(), answers.begin() + 30}));
}

TEST(BoardFile, ASecondApplicationWithTheSameAbbreviationReplacesTheFirst) {
  std::vector<std::string> first(33, "first answer"), second(33);
  first[1] = second[1] = "XY";
  second[0] = "second";
  // The hand-off prompt's Space is the menu's first key: a second application.
  testkit::Pc pc(to_first_field + application(first) + "<Space> " + application(second) + "<Esc>");
  EXPECT_EQ(run_board(pc), 1);
  EXPECT_EQ(pc.read_file("XY-VEXO.app"), expected_file({second.begin(), second.begin() + 30}));
  EXPECT_EQ(files_in(pc.dir()), 1u);
}

// The file name goes to DOS as typed: a character DOS rejects fails the
// creation, and a disk that fills fails the write; both end the program
// with the run-time error report and its number.
TEST(BoardFile, FileErrorsEndTheProgramWithTheRuntimeReport) {
  struct Case {
    std::string abbreviation;
    bool full_disk;
    int code;
  };
  for (const Case& c : {Case{"a*", false, 123}, Case{"/.", false, 123}, Case{"ZZ", true, 101}}) {
    SCOPED_TRACE(c.abbreviation);
    if (c.full_disk && !testkit::FileSizeLimit::supported) continue;
    std::vector<std::string> answers(33);
    answers[1] = c.abbreviation;
    testkit::Pc pc(to_first_field + application(answers) + "<Esc>");
    std::optional<testkit::FileSizeLimit> full;  // no more than 100 bytes of a file
    if (c.full_disk) full.emplace(100);
    EXPECT_EQ(run_board(pc), c.code);
    full.reset();
    EXPECT_NE(pc.screen_text().find("Runtime error " + std::to_string(c.code) + "."),
              std::string::npos);
    if (!c.full_disk) {
      EXPECT_EQ(files_in(pc.dir()), 0u);
    } else {
      EXPECT_EQ(files_in(pc.dir()), 1u);
      EXPECT_EQ(pc.read_file("ZZ-VEXO.app.partial").size(), 100u);
    }
  }
}

}  // namespace
