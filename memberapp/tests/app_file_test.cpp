// The member application file, end to end: the keys of whole applications in,
// the file's bytes out, compared with the file built from its format.
#include <gtest/gtest.h>

#include <filesystem>

#include "member_run.h"
#include "memberapp/member_fileart.h"
#include "pc/cp437.h"

namespace membertest {
namespace {

// Lets the expected texts below be written with a plain ∙ where the file holds the CP437 byte
// \371.
std::string u8(const std::string& cp437) {
  return pc::cp437::to_utf8(cp437);
}

// With an empty abbreviation the file name is just the fixed ending. Exit code 1 is the normal end
// of a run without sound, here and in the tests below.
TEST(MemberFile, AllAnswersEmpty) {
  Answers empty;
  testkit::Pc pc(std::string(no_sound) + "<Enter> " + application_keys(empty, artist) + "<Esc>");
  EXPECT_EQ(run_memberapp(pc).exit_code, 1);

  const std::string file = pc.read_file("!QOR.app");
  EXPECT_EQ(file, expected_file(empty, artist));
  const auto lines = split_crlf(file);
  // 40 lines from the interview, 2 from the role and 18 from the references.
  ASSERT_EQ(lines.size(), 60u);
  EXPECT_EQ(file.substr(file.size() - 2), "\r\n");
  // Index 15 follows ten logo lines, three of the frame top, the title and the side line.
  EXPECT_EQ(u8(lines[15]), "      ∙Handle:    ∙Age: ");
  EXPECT_EQ(lines[16], "");
  EXPECT_EQ(lines[22], " ");
  for (int n = 1; n <= 9; ++n) EXPECT_EQ(u8(lines[47 + n]), "     " + std::to_string(n) + "∙");
  EXPECT_EQ(u8(lines[40]), "      ∙bigest ansi:      how much a month: ");
}

// The typed answers run past three fields' ends, yet the file must equal the one built from the
// answers that just fit.
TEST(MemberFile, EveryFieldFullToCapacity) {
  Answers full = full_answers(writer);
  Answers over = full;  // typed past the fields' ends: the editor keeps only what fits
  // Indexes follow interview_fields: form[1] is the age with room for 2 characters, form[16] the
  // modem speed with room for 7.
  over.form[1] += "99";
  over.form[16] += "XYZ";
  over.references[0] += "overflow";
  testkit::Pc pc(std::string(no_sound) + "<Enter> " + application_keys(over, writer) + "<Esc>");
  EXPECT_EQ(run_memberapp(pc).exit_code, 1);

  const std::string file = pc.read_file("zz!QOR.app");
  EXPECT_EQ(file, expected_file(full, writer));
  const auto lines = split_crlf(file);
  ASSERT_EQ(lines.size(), 60u);
  // Both contributions share this line: an 8-character label, 30 typed, a 6-character label and 30
  // more make 74.
  EXPECT_EQ(lines[24].size(), 8u + 30 + 6 + 30);  // longer than the frame, not cut
  EXPECT_GT(lines[24].size(), lines[13].size());  // the title line, as wide as the frame
}

// Both applications run in one session, so this also shows that the menu comes back after the
// first and that its file stays intact.
TEST(MemberFile, MusicianAndCoderDifferOnlyInTheRoleLines) {
  Answers a = full_answers(musician);
  a.role = {"Ab", "Cd", "Ef", "Gh"};
  Answers mu = a, co = a;
  mu.form[3] = "mu";
  co.form[3] = "co";
  testkit::Pc pc(std::string(no_sound) + "<Enter> " + application_keys(mu, musician) +
                 application_keys(co, coder) + "<Esc>");
  EXPECT_EQ(run_memberapp(pc).exit_code, 1);

  // Two applications with different abbreviations leave two files.
  const std::string mu_file = pc.read_file("mu!QOR.app");
  const std::string co_file = pc.read_file("co!QOR.app");
  EXPECT_EQ(mu_file, expected_file(mu, musician));
  EXPECT_EQ(co_file, expected_file(co, coder));

  const auto m = split_crlf(mu_file), c = split_crlf(co_file);
  ASSERT_EQ(m.size(), 60u);
  ASSERT_EQ(c.size(), 60u);
  for (std::size_t i = 0; i < 60; ++i) {
    const bool role_line = i == 40 || i == 41;
    // Index 17 holds the real name and the abbreviation, so it is left out of both comparisons.
    const bool abbreviation_line = i == 17;  // the two abbreviations differ by design
    if (role_line) {
      EXPECT_NE(m[i], c[i]) << "line " << i + 1;
    } else if (!abbreviation_line) {
      EXPECT_EQ(m[i], c[i]) << "line " << i + 1;
    }
  }
  EXPECT_EQ(u8(m[40]), "      ∙bigest mod: Ab     how much a month: Cd");
  EXPECT_EQ(u8(c[41]), "      ∙years code'n: Ef     specializes in:: Gh");
}

// The first application fills every field and the second leaves nearly all empty, so an answer
// kept from the first, or a leftover tail of its longer file, would break the comparison.
TEST(MemberFile, SecondApplicationWithTheSameAbbreviationReplacesTheFirst) {
  Answers first = full_answers(courier);
  Answers second;
  first.form[3] = second.form[3] = "ab";
  second.form[0] = "Second";
  testkit::Pc pc(std::string(no_sound) + "<Enter> " +
                 application_keys(first, courier, "<Enter>", "<Down>") +
                 application_keys(second, artist) + "<Esc>");
  EXPECT_EQ(run_memberapp(pc).exit_code, 1);

  EXPECT_EQ(pc.read_file("ab!QOR.app"), expected_file(second, artist));
  // One regular file in the directory means that the second application replaced the first instead
  // of adding a file beside it.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(pc.dir())) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

// Esc inside a field ends that field and keeps what was typed, here "han"; the questions after it
// are still asked. The last Esc is the one that leaves the menu.
TEST(MemberFile, EscInTheFirstFieldStillAsksEveryField) {
  Answers a = full_answers(coder);
  a.form[0] = "han";
  testkit::Pc pc(std::string(no_sound) + "<Enter> " + application_keys(a, coder, "<Esc>") +
                 "<Esc>");
  EXPECT_EQ(run_memberapp(pc).exit_code, 1);
  EXPECT_EQ(pc.read_file("zz!QOR.app"), expected_file(a, coder));
}

// The art pieces keep the file's fixed geometry.
TEST(MemberFile, ArtPiecesKeepTheirGeometry) {
  using namespace memberapp::fileart;
  auto lengths = [](const std::vector<std::string>& p) {
    std::vector<std::size_t> n;
    for (const auto& l : p) n.push_back(l.size());
    return n;
  };
  // Gives a column counted from 1; a line of blanks gives 0, because npos plus 1 wraps round.
  auto first_mark = [](const std::string& l) { return l.find_first_not_of(' ') + 1; };
  EXPECT_EQ(lengths(logo), (std::vector<std::size_t>{47, 50, 49, 51, 52, 53, 52, 53, 50, 49}));
  const std::size_t starts[10] = {28, 26, 26, 26, 24, 23, 23, 22, 24, 18};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(first_mark(logo[i]), starts[i]) << "logo line " << i + 1;
    // With the lengths above, this pins each logo line's right edge: no trailing blanks may pad
    // it.
    EXPECT_NE(logo[i].back(), ' ') << "logo line " << i + 1;
  }
  EXPECT_EQ(logo[9].substr(17, 5).find(' '), std::string::npos);  // the artist's tag

  EXPECT_EQ(lengths(frame_top), (std::vector<std::size_t>{78, 72, 71}));
  EXPECT_EQ(side_line, (std::vector<std::string>{" \xDB" + std::string(68, ' ') + "\xDB"}));
  // ask_references writes the first of these four lines above the nine references and the other
  // three below them, so the count matters as well as the widths.
  EXPECT_EQ(lengths(frame_bottom), (std::vector<std::size_t>{76, 76, 75, 72}));
  EXPECT_EQ(frame_bottom[0], " \xDF" + std::string(69, ' ') + "\xDC\xFE   ");
  EXPECT_EQ(frame_bottom[1].substr(74), "  ");
  EXPECT_NE(frame_bottom[3].back(), ' ');

  // The frame's edges: mostly upper halves on the top, lower halves at the bottom.
  auto mostly = [](const std::string& run, char c) {
    // True when at least 80 percent of the run is the given character, compared in whole numbers:
    // 45 characters need 36, since 360 >= 360.
    return std::count(run.begin(), run.end(), c) * 10 >= static_cast<long>(run.size()) * 8;
  };
  EXPECT_TRUE(mostly(frame_top[1].substr(11, 45), '\xDF'));
  EXPECT_TRUE(mostly(frame_bottom[2].substr(16, 52), '\xDC'));
  EXPECT_NE(frame_top[2][0], ' ');
  EXPECT_EQ(frame_top[2].substr(6, 53), std::string(53, ' '));

  // Only block characters and spaces in the frames.
  const std::string allowed = " \xDF\xDC\xDB\xB2\xB1\xB0\xDD\xDE\xFE";
  for (const auto* piece : {&frame_top, &side_line, &frame_bottom})
    for (const auto& l : *piece)
      EXPECT_EQ(l.find_first_not_of(allowed), std::string::npos) << u8(l);
  // And in the logo, but for the artist's tag.
  for (int i = 0; i < 10; ++i) {
    std::string l = logo[i];
    // Blanks out the five tag characters with as many spaces, so the rest of the line is still
    // checked.
    if (i == 9) l.replace(17, 5, 5, ' ');
    EXPECT_EQ(l.find_first_not_of(allowed), std::string::npos) << u8(logo[i]);
  }
}

}  // namespace
}  // namespace membertest
