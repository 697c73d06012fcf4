/*
 * Tests a block's fields against fixed limits and gathers a message for each fault found instead
 * of stopping at the first. check_block reads the sizes itself, then passes one shared list to the
 * helpers, so the messages come out in the order of the checks. The scroll text is walked several
 * times, and each walk has to step over operands by the same rule, or an operand byte would be
 * taken for a command. The block is only read, never repaired.
 */
#include "check.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace introkit {

using namespace intro;

namespace {

// The operand bytes that follow a code. The walks here advance by 1 plus this number, so a new
// command with operands must be entered here and in is_command, or its operands count as glyphs.
// place_default_font walks the same text with its own fixed step of 4 and would need the change
// too.
int operands_of(std::uint8_t b) {
  return b == CYCLE_BEGIN || b == COPY_COLOURS ? 3 : 0;
}
bool is_command(std::uint8_t b) {
  return b == SCROLL_RESTART || b == SCROLL_FASTER || b == SCROLL_SLOWER || b == CYCLE_BEGIN ||
         b == CYCLE_RESTORE || b == CYCLE_DROP || b == COPY_COLOURS;
}

std::string at_index(int i) {
  return "scroll_text[" + std::to_string(i) + "]";
}

// The first walk finds where the text ends and checks operands in place. The later walks depend on
// the `restart` it leaves, and follow the speed and the slot count through repeated passes,
// because a text that is fine once can still drift out of range when it loops.
void check_text(const Block& b, std::vector<std::string>& out) {
  auto text = [&](int i) { return b.byte(static_cast<std::uint16_t>(data_at::scroll_text + i)); };
  // The text as the player walks it: commands with their operands, up to
  // the first SCROLL_RESTART that is not an operand.
  int restart = -1, glyphs = 0;
  for (int i = 0; i < scroll_text_bytes;) {
    std::uint8_t c = text(i);
    if (c == SCROLL_RESTART) {
      restart = i;
      break;
    }
    int n = operands_of(c);
    // The last operand sits at i + n and must be inside the field: with 4000 bytes, a CYCLE_BEGIN
    // at 3996 has its operands at 3997 to 3999 and passes, one at 3997 does not. Stopping here
    // also keeps the operand reads below in bounds. `restart` stays unset, so the message about
    // the missing SCROLL_RESTART follows as well.
    if (i + n >= scroll_text_bytes) {
      out.push_back(at_index(i) + ": the command's operands run past the end of scroll_text");
      break;
    }
    if (!is_command(c)) ++glyphs;
    // The end colour is exclusive, so first 5 with end 6 is a range of one colour, and 5 with 5 is
    // empty and gets reported.
    if (c == CYCLE_BEGIN && text(i + 2) <= text(i + 1)) {
      out.push_back(at_index(i) + ": CYCLE_BEGIN end colour " + std::to_string(text(i + 2)) +
                    " is not above its first colour " + std::to_string(text(i + 1)));
    }
    // The range copied is a up to but not including e. With a = 10 and e = 20, a target of 246
    // fills 246 to 255 and passes; 247 gives 257, above 256, and is reported.
    if (c == COPY_COLOURS) {
      int a = text(i + 1), e = text(i + 2), t = text(i + 3);
      if (e <= a) {
        out.push_back(at_index(i) + ": COPY_COLOURS source end " + std::to_string(e) +
                      " is not above the source first " + std::to_string(a));
      } else if (t + (e - a) > 256) {
        out.push_back(at_index(i) + ": COPY_COLOURS to colour " + std::to_string(t) +
                      " runs past colour 255");
      }
    }
    i += 1 + n;
  }
  if (restart < 0) {
    out.push_back("scroll_text: no SCROLL_RESTART within its 4000 bytes");
    // With no end found, the whole field stands as the text, which gives the walks below a bound.
    restart = scroll_text_bytes;
  }
  if (glyphs == 0) out.push_back("scroll_text: no glyph byte before the first SCROLL_RESTART");

  // Speed and slots across passes of the text (they carry over restarts).
  int speed = b.sword(data_at::scroll_speed);
  // cycle_last is the index of the last active slot, so -1 means none and the count is one more.
  int slots = b.sword(data_at::cycle_last) + 1;
  if (speed < 0) out.push_back("scroll_speed " + std::to_string(speed) + " is below 0");
  bool speed_bad = speed < 0, slots_bad = false;
  // A text with one more CYCLE_BEGIN than it has CYCLE_RESTORE or CYCLE_DROP gains a slot on each
  // pass, and from zero slots goes over 20 on pass 21, well inside the 64 walked. Each kind of
  // fault is reported once, and the loop ends early when both have been seen.
  for (int pass = 1; pass <= 64 && !(speed_bad && slots_bad); ++pass) {
    for (int i = 0; i < restart;) {
      std::uint8_t c = text(i);
      auto where = [&] {
        return at_index(i) + (pass > 1 ? " (pass " + std::to_string(pass) + " of the text)" : "");
      };
      // The decrement comes first in the condition so that it happens even after the fault has
      // been reported.
      if (c == SCROLL_SLOWER && --speed < 0 && !speed_bad) {
        out.push_back(where() + ": SCROLL_SLOWER takes scroll_speed below 0");
        speed_bad = true;
      }
      if (c == SCROLL_FASTER) ++speed;
      if (c == CYCLE_BEGIN && ++slots > cycle_slots && !slots_bad) {
        out.push_back(where() + ": CYCLE_BEGIN makes more than 20 colour-cycle slots active");
        slots_bad = true;
      }
      if ((c == CYCLE_RESTORE || c == CYCLE_DROP) && --slots < 0 && !slots_bad) {
        out.push_back(where() + (c == CYCLE_RESTORE ? ": CYCLE_RESTORE" : ": CYCLE_DROP") +
                      " with no colour-cycle slot active");
        slots_bad = true;
      }
      slots = std::max(slots, 0);
      i += 1 + operands_of(c);
    }
  }
  // Beyond the passes walked: a text that lowers the speed on every pass
  // takes it below 0 at last, however fast it starts.
  int delta = 0, low = 0;  // one pass: the change of speed, and its lowest point
  for (int i = 0; i < restart; i += 1 + operands_of(text(i))) {
    delta += (text(i) == SCROLL_FASTER) - (text(i) == SCROLL_SLOWER);
    low = std::min(low, delta);
  }
  // Reached with speed_bad false, all 64 passes have been walked without a fault, so s0 + low is
  // not negative and the division below rounds down.
  if (!speed_bad && delta < 0) {
    int s0 = b.sword(data_at::scroll_speed);
    // Pass p starts at s0 + (p - 1) * delta and fails when that plus `low` is below 0. With a
    // speed of 100 and a single SCROLL_SLOWER, delta and low are both -1: 99 / 1 + 2 gives pass
    // 101, which starts at 0 and drops to -1.
    long pass = (s0 + low) / -delta + 2;  // the first pass that starts too slow to get through
    long at = s0 + (pass - 1) * delta;
    for (int i = 0; i < restart; i += 1 + operands_of(text(i))) {
      at += (text(i) == SCROLL_FASTER) - (text(i) == SCROLL_SLOWER);
      if (at < 0) {
        out.push_back(at_index(i) + " (pass " + std::to_string(pass) +
                      " of the text): SCROLL_SLOWER takes scroll_speed below 0");
        break;
      }
    }
  }
}

// Only bytes that the text shows before its first SCROLL_RESTART are tested, so unused entries of
// glyph_offsets may hold anything. Collecting them in `used` first gives one message a glyph,
// however often it appears.
void check_glyphs(const Block& b, int w, int h, std::vector<std::string>& out) {
  std::array<bool, 256> used{};
  for (int i = 0; i < scroll_text_bytes;) {
    std::uint8_t c = b.byte(static_cast<std::uint16_t>(data_at::scroll_text + i));
    if (c == SCROLL_RESTART) break;
    if (!is_command(c)) used[c] = true;
    i += 1 + operands_of(c);
  }
  for (int c = 0; c < 256; ++c) {
    if (!used[c]) continue;
    int o = b.word(static_cast<std::uint16_t>(data_at::glyph_offsets + 2 * c));
    // An offset counts pixels row by row. On the 320-pixel sheet 9900 is x 300, y 30, and a glyph
    // 24 wide would end at 324 and be reported.
    int x = o % sheet_width, y = o / sheet_width;
    if (x + w > sheet_width || y + h > sheet_height) {
      out.push_back("glyph_offsets[" + std::to_string(c) + "]: the glyph at x " +
                    std::to_string(x) + ", y " + std::to_string(y) +
                    " reaches outside the font sheet");
    }
  }
}

// The expected bytes come from a fresh block filled by init_carried, not from constants here, so a
// change to those initial values needs no change in this function. A new work field does need a
// line in the table, with its size in bytes.
void check_work_fields(const Block& b, std::vector<std::string>& out) {
  Block fresh;
  init_carried(fresh);
  struct Field {
    const char* name;
    std::uint16_t offset;
    int size;
  };
  const Field work[] = {
      {"scroll_index", data_at::scroll_index, 2},
      {"scrolled_since_glyph", data_at::scrolled_since_glyph, 1},
      {"fade_current", data_at::fade_current, 768},
      {"fade_target", data_at::fade_target, 768},
      {"fade_out_steps", data_at::fade_out_steps, 1},
      {"fade_in_steps", data_at::fade_in_steps, 1},
      {"work_palette", data_at::work_palette, 768},
      {"dissolve_index", data_at::dissolve_index, 2},
      {"dissolve_clears", data_at::dissolve_clears, 1},
      {"band_buffer", data_at::band_buffer, 32000},
      {"cycle_countdown", data_at::cycle_countdown, 40},
      {"copy_work", data_at::copy_work, 10},
      {"slide_position", data_at::slide_position, 2},
      {"cycle_last", data_at::cycle_last, 2},
      {"cycle_first_colour", data_at::cycle_first_colour, 40},
      {"cycle_start", data_at::cycle_start, 40},
      {"cycle_end", data_at::cycle_end, 40},
      {"cycle_length", data_at::cycle_length, 40},
      {"cycle_delay", data_at::cycle_delay, 40},
  };
  for (const Field& f : work) {
    for (int i = 0; i < f.size; ++i) {
      auto o = static_cast<std::uint16_t>(f.offset + i);
      if (b.byte(o) != fresh.byte(o)) {
        out.push_back(std::string(f.name) + ": work field not at its initial value");
        // One differing byte is enough to name the field; going on could repeat the line up to
        // 32000 times for band_buffer.
        break;
      }
    }
  }
}

}  // namespace

std::vector<std::string> check_block(const Block& b) {
  std::vector<std::string> out;
  int h = b.word(data_at::glyph_height), w = b.word(data_at::glyph_width),
      bw = b.word(data_at::band_width);
  if (h > band_rows_max) out.push_back("glyph_height " + std::to_string(h) + " is above 50");
  if (w < 1 || w > 255) out.push_back("glyph_width " + std::to_string(w) + " is outside 1 to 255");
  // Each field is a word: the product needs more than an int.
  const long long band_bytes = static_cast<long long>(bw + w) * h;
  if (band_bytes > band_buffer_bytes) {
    out.push_back("(band_width + glyph_width) x glyph_height = " + std::to_string(band_bytes) +
                  " is above the band buffer's 32000 bytes");
  }
  check_text(b, out);
  check_glyphs(b, w, h, out);
  int in_step = b.word(data_at::slide_in_step), out_step = b.word(data_at::slide_out_step);
  // The test for zero must come first, since the remainder by zero is undefined. A step of 8
  // reaches 400 in 50 moves; 7 leaves a remainder of 1 and is reported.
  if (in_step == 0 || 400 % in_step != 0) {
    out.push_back("slide_in_step " + std::to_string(in_step) + " does not divide 400");
  }
  if (out_step < 1) out.push_back("slide_out_step is 0");
  int es = b.word(data_at::end_screen_size);
  if (es > end_screen_bytes)
    out.push_back("end_screen_size " + std::to_string(es) + " is above 4000");
  bool dollar = false;
  for (int i = 0; i < closing_text_bytes; ++i) {
    dollar |= b.byte(static_cast<std::uint16_t>(data_at::closing_text + i)) == '$';
  }
  if (!dollar) out.push_back("closing_text: no \"$\" within its 50 bytes");
  const std::pair<const char*, std::uint16_t> orders[] = {
      {"dissolve_in_order", data_at::dissolve_in_order},
      {"dissolve_out_order", data_at::dissolve_out_order}};
  // The high nibble is the block row and must be 0 to 9, so 0xA0 and above are reported, the first
  // one in each table. The low nibble needs no test, as its 16 values are the 16 columns. Repeated
  // blocks pass, which the "zero" order of make_order relies on.
  for (auto [name, off] : orders) {
    for (int i = 0; i < order_bytes; ++i) {
      std::uint8_t v = b.byte(static_cast<std::uint16_t>(off + i));
      if ((v >> 4) > 9) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "%s[%d]: block 0x%02X names block row %d, below the screen",
                      name, i, v, v >> 4);
        out.push_back(buf);
        break;
      }
    }
  }
  check_work_fields(b, out);
  return out;
}

}  // namespace introkit
