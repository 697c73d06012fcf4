// Start-up, music and exit: the device choice, the tune "QORapp.dat" in the
// background, the visible program, stop.  Exit codes: 0, 1 after a run
// without sound; file errors and Ctrl+Break end the program from inside
// (the I/O error number, 255), and the music kit's exit guard stops the tune
// on those ways out.
#include "memberapp/program.h"

namespace memberapp {

Program::Program(pc::Machine& machine)
    : m_(machine),
      con_(machine.console()),
      dos_(machine.dos()),
      fx_(machine, textfx::Variant::member),
      mod_(machine, sound::Variant::member) {}

void Program::main_sequence() {
  mod_.init();
  s_.sound_device = mod_.select_device();

  if (s_.sound_device == sound::device_none) {
    run_position_menu();
    dos_.exit(1);
  }

  if (s_.sound_device == sound::device_pc_speaker) {
    con_.writeln();
    con_.writeln("* The PC Speaker is not very good at playing modules");
    con_.writeln("* Why not build a simple resistor D/A converter as");
    con_.writeln("* detailed in HARDWARE.DOC - its really great quality");
    con_.writeln("* and only costs a couple of pounds/dollars");
    con_.writeln();
  }

  s_.tune_name = "QORapp.dat";
  constexpr std::uint16_t mixing_rate_hz = 10000;
  constexpr std::uint16_t play_flag = 0;
  constexpr std::uint16_t play_mode = 4;
  mod_.set_channel_volumes(255, 255, 255, 255);
  s_.play_status = mod_.load_and_play(s_.sound_device, mixing_rate_hz, play_flag, play_mode,
                                      s_.tune_name.view());

  if (const auto line = sound::status::failure_line(s_.play_status); !line.empty()) {
    con_.writeln(line);
    return;
  }
  run_position_menu();
  mod_.stop();
}

void run(pc::Machine& machine) {
  Program program(machine);
  program.main_sequence();
}

}  // namespace memberapp
