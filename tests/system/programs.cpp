/*
 * Builds the records that let the same tests drive either interview program. For application i,
 * the keys and the expected file come from the same numbered answers, with the expected side cut
 * to what each field can hold. The in-process runs also report whether the music played and
 * whether it was still playing at the end.
 */
#include "programs.h"

#include <filesystem>

#include "app_scripts.h"
#include "board_testing.h"
#include "boardapp/program.h"
#include "member_run.h"

namespace systest {

namespace {

namespace fs = std::filesystem;

std::string cut(const std::string& s, int n) {
  return s.substr(0, static_cast<std::size_t>(n));
}

// copy_file throws if the tune is missing or the PC's directory already has a file of that name.
void copy_tune(testkit::Pc& pc, const char* name) {
  fs::copy_file(fs::path(BBS_TUNE_DIR) / name, pc.dir() / name);
}

// Watches the music kit of a program object while it runs.
class MusicWatch : public pc::TimeObserver {
 public:
  MusicWatch(pc::Machine& m, std::function<bool()> playing) : m_(m), playing_(std::move(playing)) {
    m_.add_time_observer(this);
  }
  ~MusicWatch() override { m_.remove_time_observer(this); }
  // Samples the state whenever program time passes and keeps a true result, so music that has
  // stopped by the end still counts as played.
  void time_passing(const pc::Machine&, std::uint64_t, std::uint64_t) override {
    if (playing_()) played = true;
  }
  bool played = false;

 private:
  pc::Machine& m_;
  std::function<bool()> playing_;
};

// The editor keeps what fits each field.
membertest::Answers member_kept(int i) {
  constexpr int reference_capacity = 60;
  const auto typed = member_answers(i);
  membertest::Answers a;
  for (int f = 0; f < 17; ++f) a.form[f] = cut(typed[f], membertest::form_capacity[f]);
  // The 30 typed answers lie in a row: 0 to 16 form, 17 to 20 role, 21 to 29 references.
  // role_capacity counts fields from 1, so f = 0 pairs typed[17] with field 1.
  for (int f = 0; f < 4; ++f)
    a.role[f] = cut(typed[17 + f], membertest::role_capacity(membertest::artist, f + 1));
  for (int f = 0; f < 9; ++f) a.references[f] = cut(typed[21 + f], reference_capacity);
  return a;
}

Program member() {
  Program p;
  p.name = "memberapp";
  p.binary = std::string(BBS_BIN_DIR) + "/memberapp";
  p.file_name = [](int i) { return abbreviation(i) + "!QOR.app"; };
  p.expected_file = [](int i) {
    return membertest::expected_file(member_kept(i), membertest::artist);
  };
  p.keys = member_keys;
  p.exit_code = 0;
  p.tune = "QORapp.dat";
  p.install_tune = [](testkit::Pc& pc) { copy_tune(pc, "QORapp.dat"); };
  p.run = [](testkit::Pc& pc) {
    const membertest::RunResult r = membertest::run_memberapp(pc);
    return InProcessRun{r.exit_code, r.music_played, r.music_playing_after};
  };
  return p;
}

Program board() {
  Program p;
  p.name = "boardapp";
  p.binary = std::string(BBS_BIN_DIR) + "/boardapp";
  p.file_name = [](int i) { return abbreviation(i) + "-VEXO.app"; };
  p.expected_file = [](int i) {
    const auto typed = board_answers(i);
    std::vector<std::string> kept;
    for (int f = 0; f < 30; ++f) kept.push_back(cut(typed[f], boardtest::capacities[f]));
    return boardtest::expected_file(kept);
  };
  p.keys = board_keys;
  p.exit_code = 0;
  p.tune = "VEXO.dat";
  p.install_tune = [](testkit::Pc& pc) { copy_tune(pc, "VEXO.dat"); };
  p.run = [](testkit::Pc& pc) {
    boardapp::Program program(pc.machine());
    // Declared after program so that it is destroyed first: its callback refers to program.
    MusicWatch watch(pc.machine(), [&] { return program.music().playing(); });
    InProcessRun r;
    r.exit_code = pc.run([&](pc::Machine&) { program.main_sequence(); });
    r.music_played = watch.played;
    // Read while program still exists, so the answer reflects what the run left, not what
    // destruction does.
    r.music_playing_after = program.music().playing();
    return r;
  };
  return p;
}

}  // namespace

// Returns a new vector each time, so a pointer to an entry lasts only as long as the caller keeps
// that vector.
std::vector<Program> programs() {
  std::vector<Program> all;
  all.push_back(member());
  all.push_back(board());
  return all;
}

}  // namespace systest
