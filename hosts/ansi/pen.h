// The colours in force on the terminal and the sequences that change them:
// SGR for a cell's colours in each colour mode and in the BBS dialect (the
// 16 colours with bold for bright, sent as changes), and OSC for the
// terminal's palette where palette mode or pictures by DAC entry redefine
// it.  It sends what differs from the state in force and no more.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "hosts/ansi/screen_model.h"
#include "hosts/ansi/writer_options.h"

namespace hosts::ansi {

class Pen {
 public:
  explicit Pen(const WriterOptions& options) : options_(options) {}

  // Sets the colours of cell `c` (a picture's, `graphics`), appending to
  // `out` the SGR that changes them, if any.
  void text(const Cell& c, bool graphics, std::string& out);
  // Whether `c` shows as it should with the BBS colours in force.
  bool bbs_fits(const Cell& c, bool graphics) const;

  // Pictures by DAC entry: the bytes of the SGR that sets foreground `fg`
  // and background `bg` (-1: either), 0 when they are in force; and that SGR.
  int indexed_cost(int fg, int bg) const;
  void indexed(int fg, int bg, std::string& out);

  // Redefines the terminal's colours that `grid` needs: its 256 DAC entries
  // for a picture by DAC entry, else in palette mode the 16 text colours.
  void palette_updates(const Grid& grid, std::string& out);
  // Puts back the terminal's own 16 colours where palette mode changed
  // them; "" when it did not.
  std::string palette_reset();
  // Light text on black in the colours this terminal has.
  std::string message_style() const;
  // Clears the whole terminal to black.
  std::string clear_sequence() const;

  // The text's SGR is sent afresh (after other output or a picture).
  void forget_text() {
    sgr_.style.clear();
    sgr_.bbs_known = false;
  }
  // All colours are sent afresh, the 256 entries of a picture too.
  void forget() {
    forget_text();
    sgr_.indexed = {};
    dac_valid_ = false;
  }

  // The SGR state as sent, to take back a cell that does not go out after all.
  struct Sgr {
    std::string style;  // the SGR in force, as sent
    // The BBS colours in force, as an attribute byte (foreground 0..15,
    // background 0..7, blink).
    bool bbs_known = false;
    std::uint8_t bbs_attr = 0x07;
    // The colours in force for pictures by DAC entry, -1 unknown; `plain`:
    // no other attribute is on.
    struct Indexed {
      int fg = -1, bg = -1;
      bool plain = false;
    } indexed;
  };
  const Sgr& sent() const { return sgr_; }
  void restore(const Sgr& s) { sgr_ = s; }

 private:
  void bbs(const Cell& c, bool graphics, std::string& out);
  void palette_entry(int ansi, std::uint32_t rgb, std::string& out) const;

  WriterOptions options_;
  Sgr sgr_;
  std::uint32_t palette_sent_[16] = {};
  bool palette_valid_ = false;
  bool palette_changed_ = false;               // the terminal's colours are not its own
  std::array<std::uint32_t, 256> dac_sent_{};  // the 256 colours as sent for pictures
  bool dac_valid_ = false;
  bool dac_changed_ = false;  // the 256 colours are redefined for pictures
};

// Appends the decimal digits of `v`; how many there are (`v` below 1000).
inline void append_int(std::string& out, int v) {
  out += std::to_string(v);
}
inline int digits(int v) {
  return v >= 100 ? 3 : v >= 10 ? 2 : 1;
}

}  // namespace hosts::ansi
