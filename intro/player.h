// The advert player: the run sequence, the keyboard hook, the scroller with
// its command stream, and the entry and exit transitions.  It works on the
// fields of one content block in place, on the emulated PC.
//
// Content outside the block's limits is never an error: every field is read
// through its segment, and each out-of-range value has a defined effect (see
// the notes at each operation and the README).
#pragma once

#include <cstdint>

#include "intro/block.h"

namespace pc {
class Machine;
}

namespace intro {

// The scan codes that the keyboard hook lets through to the BIOS: the make
// codes of Esc, keypad minus and keypad plus.  Everything else, releases
// and prefix bytes included, is dropped.
bool key_hook_passes(std::uint8_t scan_byte);

// The band as the scroller uses it, after the block's values have been
// brought inside the band buffer (rows at most 50, glyph width 1..255, and
// a band width that keeps rows x (width + glyph width) within 32000 bytes).
struct BandShape {
  int rows = 0;         // h
  int glyph_width = 0;  // w
  int width = 0;        // W, visible pixels
  int stride = 0;       // S = W + w
};

class Player {
 public:
  Player(pc::Machine& machine, Block& block) : m_(machine), b_(block) {}

  // The whole show, start effect to closing text.
  void run();

  // --- the run sequence's pieces ---
  void run_start_effect();
  void hook_keyboard();
  void unhook_keyboard();
  void run_entry_effect();
  void run_exit_effect();
  void end_in_text_mode();  // mode 3, end screen, closing text

  // --- scroller ---
  void scroller_frame();
  void cycle_palettes();
  BandShape band() const;
  int active_last_slot() const;  // cycle_last brought into -1..19

  // --- transitions ---
  void load_picture_palette();
  void copy_picture_synced();
  void set_split_line(std::uint16_t value);
  void dissolve_blocks(std::uint16_t order_offset);
  void show_picture();
  void fade_picture_in();
  void dissolve_in();
  void slide_in();
  void fade_picture_out();
  void dissolve_out();
  void slide_out();
  void start_fade();

 private:
  // Scroll text reading.
  std::uint8_t next_text_byte();
  bool read_text(std::uint8_t& glyph);
  void draw_glyph(std::uint8_t glyph, const BandShape& band);
  void move_band(const BandShape& band);
  void put_band(const BandShape& band);
  void load_cycle_ranges();
  bool slot_valid(int k) const;
  void cycle_begin();
  void end_slot(bool restore);
  void copy_colours();
  void dac_load(int first_colour, std::uint16_t work_offset, int count);
  void write_start_address_7fff();
  void fade_down(std::uint16_t steps_field);

  pc::Machine& m_;
  Block& b_;
};

// Plays a block on a machine (the program's run).
void play(pc::Machine& machine, Block& block);

}  // namespace intro
