// The board application program: its state, the machine it runs on, the
// effects library and the music kit, and the procedures of its run.
#pragma once

#include <cstdint>
#include <span>

#include "boardapp/state.h"
#include "pc/machine.h"
#include "sound/minimod.h"
#include "textfx/textfx.h"

namespace boardapp {

class Program {
 public:
  explicit Program(pc::Machine& machine);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Start screen, device choice, the sound or no-sound run, the closing
  // screen.  Returns for exit code 0; ends through DOS for the others.
  void main_sequence();

  // One pass of the two-entry menu.
  void board_menu();
  // One application: the three input pages, the hand-off screen, the file.
  void run_board_interview();
  // The board application file of the answers.
  void write_board_file();

  State& state() { return s_; }
  sound::MiniMod& music() { return mod_; }

 private:
  void sound_run();
  void no_sound_run();
  void loading_dots(std::span<const std::uint16_t> pauses_ms);
  void introduction(std::uint16_t prompt_delay_ms);
  void write_entry(int entry, std::uint8_t attribute);

  pc::Console& con_;
  pc::Dos& dos_;
  textfx::Fx fx_;
  sound::MiniMod mod_;
  State s_;
};

// The whole program, as the runner calls it.
void run(pc::Machine& machine);

}  // namespace boardapp
