// The member application program: its state, the machine it runs on, the
// effects library and the music kit, and the procedures of its run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "memberapp/state.h"
#include "pc/machine.h"
#include "sound/minimod.h"
#include "textfx/textfx.h"

namespace memberapp {

class Program {
 public:
  explicit Program(pc::Machine& machine);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Device choice, the tune, the visible program, stop.  Returns for exit
  // code 0; ends through DOS for the others.
  void main_sequence();

  // The opening show, the menu and its applications, the credits.
  void run_position_menu();
  // One application: the form, the position's questionnaire, the references.
  void run_interview();
  void ask_artist();
  void ask_coder();
  void ask_musician();
  void ask_writer();
  void ask_courier();
  void ask_references();

  State& state() { return s_; }
  sound::MiniMod& music() { return mod_; }

 private:
  void opening_show();
  void run_menu_pass();
  void ask_role(int position);
  void edit(pc::ShortString& answer, int x, int y, int capacity);
  // Lines first..last of a file art piece, each ended by CR LF.
  void write_piece(const std::vector<std::string>& piece, std::size_t first = 0,
                   std::size_t last = ~std::size_t{0});
  // The application file, through the run-time output check.
  void file_write(std::string_view cp437) { dos_.write(s_.app_file, cp437); }
  void file_line(std::string_view cp437 = {}) { dos_.writeln(s_.app_file, cp437); }

  pc::Machine& m_;
  pc::Console& con_;
  pc::Dos& dos_;
  textfx::Fx fx_;
  sound::MiniMod mod_;
  State s_;
};

// The whole program, as the runner calls it.
void run(pc::Machine& machine);

}  // namespace memberapp
