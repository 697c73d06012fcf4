// Helpers for driving memberapp end to end on the headless PC: key scripts
// for whole applications, the member application file as its format lays
// it down (built here from the format's own lines, not from the program),
// and a watch that notes the program time at which the screen first shows
// something.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "memberapp/program.h"
#include "pc/machine.h"
#include "testkit.h"

namespace membertest {

// The device letters of the kit's list.
inline constexpr const char* no_sound = "\"p\" ";
inline constexpr const char* pc_speaker = "\"a\" ";

enum Position { artist = 1, coder, musician, writer, courier };

struct Answers {
  // In the order the form asks them (handle, age, real name, abbreviation, ...).
  std::array<std::string, 17> form;
  std::array<std::string, 4> role;
  std::array<std::string, 9> references;
};

// Field capacities in asking order: the form, a role questionnaire (the third
// field's width depends on the position), the references.
inline constexpr std::array<int, 17> form_capacity = {17, 2,  21, 2,  11, 21, 24, 16, 16,
                                                      24, 19, 30, 30, 21, 16, 21, 7};
int role_capacity(Position p, int field);

// Every answer filled to its field's width with distinct printable text.
Answers full_answers(Position p);

// Keys for one application from the menu's first entry: the menu keys that
// pick the position (Right, then Up or Down), every field typed and ended with Enter (or the given
// ender for the first field), Enter on the hand-off screen.
std::string application_keys(const Answers& a, Position p, const char* first_field_end = "<Enter>",
                             const char* confirm = "<Up>");

// The whole file for one application, as CP437 bytes, lines ended by CR LF.
std::string expected_file(const Answers& a, Position p);
// The same, split into its lines (no line ends).
std::vector<std::string> expected_lines(const Answers& a, Position p);
std::vector<std::string> split_crlf(const std::string& bytes);

// A playable tune named as the program expects it, put in the PC's directory.
void install_tune(const testkit::Pc& pc);

// Runs the program on `pc`; the program object outlives the run so that a
// test can look at its state and its music kit afterwards.
struct RunResult {
  int exit_code = -1;
  bool music_played = false;            // the tune played at some time of the run
  bool music_playing_at_return = true;  // when the program returned by itself
  bool music_playing_after = true;      // after every exit guard has run
};
RunResult run_memberapp(testkit::Pc& pc);

// Notes the program time (ms) at which `holds` first became true while time passed.
class Watch : public pc::TimeObserver {
 public:
  Watch(testkit::Pc& pc, std::function<bool()> holds);
  ~Watch() override;
  void time_passing(const pc::Machine&, std::uint64_t from_us, std::uint64_t) override;
  bool seen() const { return seen_; }
  std::uint64_t at_ms() const { return at_us_ / 1000; }
  std::uint64_t at_us() const { return at_us_; }

 private:
  testkit::Pc& pc_;
  std::function<bool()> holds_;
  bool seen_ = false;
  std::uint64_t at_us_ = 0;
};

// A key-script string literal for CP437-free ASCII text.
std::string typed(const std::string& text);

}  // namespace membertest
