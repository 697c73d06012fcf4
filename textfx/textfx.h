// Text-mode effects and input for the interview programs: the key reader,
// the cursor shape, the line editor, palette fades, screen rolls and text
// animations.  Everything works on the emulated PC only: console, text video
// memory, DAC ports and the clock.
//
// Two operations come in a variant per program, chosen once by the program
// when it makes its Fx: the line editor's colours and fillers, and how the
// shimmering prompt ends.
#pragma once

#include <cstdint>

#include "pc/machine.h"
#include "pc/short_string.h"
#include "pc/types.h"

namespace textfx {

enum class Variant {
  member,  // editor in light blue on "." fillers; the prompt ends on Enter, other keys dropped
  board,   // editor in white on "░" fillers; the prompt ends on any key, left unread
};

class Fx {
 public:
  Fx(pc::Machine& machine, Variant variant) : m_(machine), variant_(variant) {}
  Variant variant() const { return variant_; }

  // Key reader and cursor.
  pc::KeyCode get_key();
  void shape_cursor(std::uint8_t start, std::uint8_t end);

  // Line editor.  `skip`, when given and set, empties the answer and returns at once.
  void edit_field(pc::ShortString& answer, int x, int y, int capacity, const bool* skip = nullptr);
  // The same editor showing every character of the answer as `mask` (a
  // password): the same keys, fillers, colours and cursor.
  void edit_masked_field(pc::ShortString& answer, int x, int y, int capacity, std::uint8_t mask);

  // Palette fades over all 256 DAC entries (64 steps, `delay_ms` after each).
  void fade_out(std::uint16_t delay_ms);
  void fade_in(std::uint16_t delay_ms);

  // Screen rolls on the colour text page.
  void roll_away(std::uint16_t delay_ms);
  void rise_in(const pc::TextScreen& image, int rows, std::uint16_t delay_ms);
  void push_in(const pc::TextScreen& image, std::uint16_t delay_ms);

  // Text animations.
  void shimmer_prompt(const pc::ShortString& text, std::uint16_t delay_ms, int x, int y);
  void slide_out_left(int x, int y, std::uint16_t delay_ms, const pc::ShortString& text);
  void slide_out_right(int x, int y, std::uint16_t delay_ms, const pc::ShortString& text);
  void glow_text(const pc::ShortString& text, int x, int y, std::uint16_t delay_ms);

  const pc::Palette& saved_palette() const { return saved_palette_; }
  const pc::Palette& working_palette() const { return working_palette_; }

 private:
  // The editor; `mask` 0 shows the answer itself.
  void edit(pc::ShortString& answer, int x, int y, int capacity, std::uint8_t mask);
  pc::Machine& m_;
  Variant variant_;
  pc::Palette saved_palette_{};
  pc::Palette working_palette_{};
};

}  // namespace textfx
