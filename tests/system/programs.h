// The interview programs as the system tests drive them: where the binary
// is, what one application of a many-application run types and writes, and
// a run in process on the headless PC with the music kit watched.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "testkit.h"

namespace systest {

struct InProcessRun {
  int exit_code = -1;
  bool music_played = false;        // the tune played at some time of the run
  bool music_playing_after = true;  // after every exit guard has run
};

struct Program {
  std::string name;    // "memberapp"
  std::string binary;  // its path in the build
  // The file application i writes, and its bytes.
  std::function<std::string(int)> file_name;
  std::function<std::string(int)> expected_file;
  // Keys from the start (with the PC speaker) through n applications to the end.
  std::function<std::string(int)> keys;
  int exit_code = 0;  // of a run with music that ends normally
  std::string tune;   // its file name, as the program asks for it
  // Puts the tune in the PC's directory.
  std::function<void(testkit::Pc&)> install_tune;
  std::function<InProcessRun(testkit::Pc&)> run;
};

// How a test names its program.
inline void PrintTo(const Program& p, std::ostream* os) {
  *os << p.name;
}

// The programs of this build.
std::vector<Program> programs();

}  // namespace systest
