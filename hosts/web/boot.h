// The boot of a program in the page: the machine on the web host, the key
// script the page passed, the run, the exit guards and the end.
//
// The page starts a program with these arguments (all optional):
//   --keys=FILE    a key script (in the in-memory file system); live input is then off
//   --block=FILE   intro: the content block to play instead of the built-in show
// The DOS current directory is /dos, in memory; the program's own data
// files (the tunes) are in /program.
#pragma once

#include <functional>
#include <string>

namespace pc {
class Machine;
}

namespace hosts::web {

struct WebProgram {
  std::string name;
  // Runs the program; `block` is the --block argument (intro), empty when none.
  std::function<void(pc::Machine&, const std::string& block)> run;
};

int boot(int argc, char** argv, const WebProgram& program);

}  // namespace hosts::web
