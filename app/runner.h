// What a program hands its runner, and the runner itself: the whole main()
// of a program.  A program's main.cpp builds for either runner:
//
// - the native one (app/runner.cpp): the command line shared by the
//   programs, the host, the machine, the key script, the run, the
//   snapshots, the end handed to the host, the exit code.
//     --video=auto|window|terminal|none   --audio=auto|none|FILE.wav
//     --clock=real|virtual   --keys=FILE   --snapshot=FILE[@MS] (repeatable)
//     --help  --version, then the host options and the program's own options.
// - the page's (app/web_runner.cpp, the browser edition): the machine on
//   the web host, with the arguments the page passes (--keys=FILE and the
//   program's own options as --NAME=VALUE), the DOS current directory /dos
//   in memory and the program's data files in /program.
//
// Both end a run the same way, with the exit codes of pc/exit_codes.h.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace pc {
class Machine;
}

namespace app {

// An option of the program's own, taking a value: `--NAME VALUE` or
// `--NAME=VALUE`.
struct ProgramOption {
  ProgramOption(std::string name_, std::string* value_, std::string help_)
      : name(std::move(name_)), value(value_), help(std::move(help_)) {}
  std::string name;  // "--block"
  std::string* value;
  std::string help;
  // Must name a file that exists: a file the run reads, which a recording
  // may not be.
  bool existing_file = false;
  std::vector<std::string> choices;  // must be one of these, when given
};

struct ProgramInfo {
  std::string name;     // "memberapp"
  std::string summary;  // one line for --help
  // The program's own options (after the shared ones), and lines for the
  // end of --help.
  std::vector<ProgramOption> options;
  std::string footer;
  // Runs the program; returns normally for exit code 0, or ends through
  // machine.exit() / machine.dos().exit().
  std::function<void(pc::Machine&)> run;
  // The tunes it plays, looked up in the current directory and beside the
  // program: a recording may not be one of them.
  std::vector<std::string> tunes;
  // Reads what its own options name, after parsing and before any output
  // or host is opened; a bad file throws app::UsageError (app/usage_error.h).
  std::function<void()> load_inputs;
};

// The whole main() of a program.  Bad options or a bad key script give one
// line on standard error (and, in the page, the line under the screen) and
// exit code 2 before anything runs.  The arguments are UTF-8: main reads
// them through platform::Utf8Arguments.
int run_main(int argc, char** argv, const ProgramInfo& info);

}  // namespace app
