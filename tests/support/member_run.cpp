/*
 * Scripts the keys that fill in an application, builds the bytes its file must hold, and runs the
 * program on the emulated PC. One Answers value feeds both sides: application_keys types it and
 * expected_file lays it out, so a test can compare what the program wrote with what was typed.
 * Watch hooks into the machine's passing time, and run_memberapp uses one to learn whether the
 * tune ever played.
 */
#include "member_run.h"

#include <filesystem>

#include "memberapp/member_fileart.h"
#include "pc/cp437.h"

namespace membertest {

namespace {

// Turns a UTF-8 literal of this source into the file's CP437 bytes. The result is dereferenced
// unchecked, so pass only text that CP437 can hold.
std::string cp(const char* utf8) {
  return *pc::cp437::from_utf8(utf8);
}

// `last` is inclusive and is cut to the piece's size, so the defaults take a whole piece and (1,
// 3) takes its second to fourth lines.
void add(std::vector<std::string>& to, const std::vector<std::string>& piece, std::size_t first = 0,
         std::size_t last = 99) {
  for (std::size_t i = first; i <= last && i < piece.size(); ++i) to.push_back(piece[i]);
}

// Four labels make two lines of the file: first and second share one, third and fourth the next,
// each followed by its answer.
struct RoleLabels {
  const char *first, *second, *third, *fourth;
};

// The role lines' labels, position by position.
const RoleLabels role_labels[5] = {
    {"      ∙bigest ansi: ", "     how much a month: ", "      ∙years draw'n: ",
     "     specializes in:: "},
    {"      ∙bigest prog: ", "     how much a month: ", "      ∙years code'n: ",
     "     specializes in:: "},
    {"      ∙bigest mod: ", "     how much a month: ", "      ∙years in music: ",
     "     specializes in:: "},
    {"      ∙bigest work: ", "     how much a month: ", "      ∙years write'n: ",
     "     specializes in:: "},
    {"      ∙bigest bill: ", "     how much a month: ", "      ∙years courie'n: ",
     "     specializes in:: "},
};

}  // namespace

// `field` counts from 1, as Position does, hence the p - 1: role_capacity(musician, 3) reads
// third[2], which is 8.
int role_capacity(Position p, int field) {
  static constexpr int third[5] = {9, 9, 8, 9, 9};
  switch (field) {
    case 1:
      return 11;
    case 3:
      return third[p - 1];
    default:
      return 22;
  }
}

// The alphabet has 64 characters and each seed moves the start by 7, so no two seeds used here
// begin alike: seed 1 starts at H, seed 20 at 140 % 64 = 12, which is M. An answer swapped with
// another therefore shows in a comparison.
Answers full_answers(Position p) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-.";
  auto fill = [&](int seed, int n) {
    std::string s;
    for (int k = 0; k < n; ++k) s += alphabet[(seed * 7 + k) % alphabet.size()];
    return s;
  };
  Answers a;
  for (int i = 0; i < 17; ++i) a.form[i] = fill(i, form_capacity[i]);
  a.form[3] = "zz";
  for (int i = 0; i < 4; ++i) a.role[i] = fill(20 + i, role_capacity(p, i + 1));
  for (int i = 0; i < 9; ++i) a.references[i] = fill(30 + i, 60);
  return a;
}

// Quotes and backslashes get a backslash before them, so that a quote in the text does not end the
// literal: a"b becomes "a\"b".
std::string typed(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The order of the keys must follow the order in which the program asks. An empty answer types
// nothing and sends just the key that ends its field.
std::string application_keys(const Answers& a, Position p, const char* first_field_end,
                             const char* confirm) {
  std::string k;
  // The artist needs no Right; the musician, position 3, needs two.
  for (int i = 1; i < p; ++i) k += "<Right> ";
  k += std::string(confirm) + "\n";
  for (int i = 0; i < 17; ++i) {
    if (!a.form[i].empty()) k += typed(a.form[i]) + " ";
    k += (i == 0 ? first_field_end : "<Enter>");
    k += "\n";
  }
  for (const auto& s : a.role) k += (s.empty() ? "" : typed(s) + " ") + "<Enter>\n";
  for (const auto& s : a.references) k += (s.empty() ? "" : typed(s) + " ") + "<Enter>\n";
  return k + "<Enter>\n";
}

// Labels go through cp, but answers are put in as they are, so they must already be CP437 bytes;
// plain ASCII is.
std::vector<std::string> expected_lines(const Answers& a, Position p) {
  using namespace memberapp::fileart;
  const auto& f = a.form;
  std::vector<std::string> l;
  add(l, logo);
  add(l, frame_top);
  l.push_back(cp("■ ▀■                     Personal Info                                ▌■"));
  add(l, side_line);
  l.push_back(cp("      ∙Handle: ") + f[0] + cp("   ∙Age: ") + f[1]);
  l.push_back("");
  l.push_back(cp("      ∙Real Name: ") + f[2] + cp("    ∙Handle Abv: ") + f[3]);
  l.push_back(cp("        ∙Zip: ") + f[4] + cp("       ∙City/State: ") + f[5]);
  l.push_back(cp("      ∙Address: ") + f[6]);
  l.push_back(cp("      ∙Voice #: ") + f[7] + cp("       ∙Data #: ") + f[8]);
  l.push_back(cp("      ∙Afils: ") + f[9] + cp("      ∙Past Afils: ") + f[10]);
  l.push_back(" ");
  l.push_back(cp("      ∙what will you contribute "));
  l.push_back("     1. " + f[11] + "   2. " + f[12]);
  add(l, frame_bottom);
  add(l, frame_top);
  l.push_back(cp("■ ▀■                        Board Info                                ▌■"));
  add(l, side_line);
  l.push_back(cp("      ∙Board Name: ") + f[13] + "    #: " + f[14]);
  l.push_back(cp("      ∙Board Afils: ") + f[15] + "    Modem speed: " + f[16]);
  add(l, frame_bottom);
  const RoleLabels& r = role_labels[p - 1];
  l.push_back(cp(r.first) + a.role[0] + cp(r.second) + a.role[1]);
  l.push_back(cp(r.third) + a.role[2] + cp(r.fourth) + a.role[3]);
  add(l, frame_top);
  l.push_back(cp("■ ▀■                        Kissing up to the Seniors!                ▌■"));
  add(l, side_line);
  // The bottom frame is split around the references: its first line goes above them, the next
  // three below.
  add(l, frame_bottom, 0, 0);
  for (int n = 1; n <= 9; ++n)
    l.push_back("     " + std::to_string(n) + cp("∙") + a.references[n - 1]);
  add(l, frame_bottom, 1, 3);
  return l;
}

// The last line gets its CR LF too, so split_crlf gives back exactly expected_lines.
std::string expected_file(const Answers& a, Position p) {
  std::string bytes;
  for (const auto& line : expected_lines(a, p)) bytes += line + "\r\n";
  return bytes;
}

// A CR LF at the very end adds no empty line, but an empty line between two others is kept:
// "a\r\n\r\n" gives "a" and "". Empty input gives no lines.
std::vector<std::string> split_crlf(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back(bytes.substr(at));  // a last line without CR LF
      break;
    }
    lines.push_back(bytes.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// copy_file does not overwrite, so a second call for the same Pc throws.
void install_tune(const testkit::Pc& pc) {
  std::filesystem::copy_file(std::filesystem::path(BBS_TUNE_DIR) / "QORapp.dat",
                             pc.dir() / "QORapp.dat");
}

RunResult run_memberapp(testkit::Pc& pc) {
  RunResult r;
  memberapp::Program program(pc.machine());
  // Declared after `program`, so it is destroyed first: its condition reads the program's music.
  Watch playing(pc, [&] { return program.music().playing(); });
  r.exit_code = pc.run([&](pc::Machine&) {
    // If the program leaves by a ProgramExit, the next line is skipped and music_playing_at_return
    // keeps its default, true.
    program.main_sequence();
    r.music_playing_at_return = program.music().playing();
  });
  r.music_played = playing.seen();
  // pc.run has run the exit guards by now, so this tells whether they left the tune playing.
  r.music_playing_after = program.music().playing();
  return r;
}

// The machine is given this object's own address, which the destructor takes back, so the Pc must
// outlive the watch.
Watch::Watch(testkit::Pc& pc, std::function<bool()> holds) : pc_(pc), holds_(std::move(holds)) {
  pc_.machine().add_time_observer(this);
}

Watch::~Watch() {
  pc_.machine().remove_time_observer(this);
}

// Keeps the first hit only: once seen, the condition is not called again. The time noted is the
// start of the step in which it was found true.
void Watch::time_passing(const pc::Machine&, std::uint64_t from_us, std::uint64_t) {
  if (!seen_ && holds_()) {
    seen_ = true;
    at_us_ = from_us;
  }
}

}  // namespace membertest
