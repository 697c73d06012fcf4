// Start-up, music and exit: the start screen with the device choice in its
// box, the tune "VEXO.dat" in the background, "Loading", the introduction
// prompt, the menu passes and the closing screen.  Exit codes: 0, 1 after a
// run without sound; file errors and Ctrl+Break end the program from inside
// (the I/O error number, 255), and the music kit's exit guard stops the tune
// on those ways out.
#include <array>

#include "boardapp/board_screens.h"
#include "boardapp/program.h"

namespace boardapp {
namespace {

// The pauses before each dot after "Loading".
constexpr std::array<std::uint16_t, 11> sound_dots_ms = {700, 700, 600, 600, 300, 100,
                                                         100, 50,  10,  10,  10};
constexpr std::array<std::uint16_t, 7> no_sound_dots_ms = {600, 500, 600, 400, 200, 50, 50};

}  // namespace

Program::Program(pc::Machine& machine)
    : con_(machine.console()),
      dos_(machine.dos()),
      fx_(machine, textfx::Variant::board),
      mod_(machine, sound::Variant::board) {}

void Program::main_sequence() {
  con_.set_attr(pc::attr::dark_grey);
  con_.clrscr();
  con_.show_screen(start_image);
  con_.gotoxy(1, 13);  // inside the start screen's box

  mod_.init();
  s_.sound_device = mod_.select_device();
  if (s_.sound_device == sound::device_none)
    no_sound_run();
  else
    sound_run();
}

void Program::sound_run() {
  if (s_.sound_device == sound::device_pc_speaker) {
    con_.writeln();
    con_.writeln("thanx for use'n KeM app coded by Brume Pc Sound really sucks!! go get a SB!");
  }

  s_.tune_name = "VEXO.dat";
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

  con_.writeln();
  loading_dots(sound_dots_ms);
  con_.delay(10);
  introduction(20);

  // The tune plays through the first pass only: every pass ends with a stop.
  do {
    s_.roll_delay = 7;
    board_menu();
    mod_.stop();
  } while (!s_.quit_requested);

  fx_.rise_in(closing_image, 25, 7);
  // The cursor stays where the menu left it, at column 1, row 25.
}

void Program::no_sound_run() {
  con_.writeln();
  con_.writeln("Welcome to VeXO APP coded by Brume");
  con_.writeln("NO sound sucks! You need to get a SB!");
  loading_dots(no_sound_dots_ms);
  introduction(40);

  do {
    s_.roll_delay = 8;
    board_menu();
  } while (!s_.quit_requested);

  fx_.rise_in(closing_image, 25, 7);
  con_.gotoxy(1, 11);  // just below the closing screen's ten rows
  dos_.exit(1);
}

// "Loading", then a dot after each pause.
void Program::loading_dots(std::span<const std::uint16_t> pauses_ms) {
  con_.write("Loading");
  for (std::uint16_t pause_ms : pauses_ms) {
    con_.delay(pause_ms);
    con_.write('.');
  }
}

// The introduction screen and its prompt; the key that ends the prompt is
// left for the menu.
void Program::introduction(std::uint16_t prompt_delay_ms) {
  fx_.shape_cursor(0, 0);
  con_.show_screen(intro_image);
  s_.prompt_text = "SLAP ME!";
  fx_.shimmer_prompt(s_.prompt_text, prompt_delay_ms, 36, 24);
  fx_.roll_away(0);
}

void run(pc::Machine& machine) {
  Program program(machine);
  program.main_sequence();
}

}  // namespace boardapp
