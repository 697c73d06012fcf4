// The command line shared by the three programs, and the boot: choose the
// host, build the machine, load the key script, run the program, take the
// snapshots, hand the end to the host, return the exit code.
//
//   --video=auto|window|terminal|none   --audio=auto|none|FILE.wav
//   --clock=real|virtual   --keys=FILE   --snapshot=FILE[@MS] (repeatable)
//   --help  --version, then the host options and the program's own options.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace CLI {
class App;
}
namespace pc {
class Machine;
}

namespace app {

struct ProgramInfo {
  std::string name;     // "memberapp"
  std::string summary;  // one line for --help
  // Adds the program's own options (after the shared ones).
  std::function<void(CLI::App&)> add_options;
  // Runs the program; returns normally for exit code 0, or ends through
  // machine.exit() / machine.dos().exit().
  std::function<void(pc::Machine&)> run;
  // The tunes it plays, looked up in the current directory and beside the
  // program, and the files its own options name (asked after parsing): a
  // recording may not be one of them.
  std::vector<std::string> tunes;
  std::function<std::vector<std::string>()> inputs;
  // Reads what its own options name, after parsing and before any output
  // or host is opened; a bad file throws app::UsageError (app/options.h).
  std::function<void()> load_inputs;
};

// The whole main() of a program.  Bad options or a bad key script give one
// line on standard error and exit code 2 before anything runs.
int run_main(int argc, char** argv, const ProgramInfo& info);

}  // namespace app
