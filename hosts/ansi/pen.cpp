/*
 * Turns cell colours into SGR sequences and palette colours into OSC sequences, remembering what
 * was sent so that later calls can leave out what is already in force. Cells enter through text(),
 * which passes colour output without UTF-8 to bbs() and otherwise builds a complete SGR string to
 * compare with the last one. Pictures by DAC entry can also go through indexed_cost() and
 * indexed(), which keep their own record of the colours. Cells drawn by palette index show the
 * right colours only once palette_updates() has defined those entries.
 */
#include "hosts/ansi/pen.h"

#include <optional>
#include <tuple>

#include "hosts/ansi/colour_reduction.h"
#include "pc/text_attr.h"

namespace hosts::ansi {

namespace {

// A full block that does not blink shows only its foreground.
bool hides_background(const Cell& c, bool graphics) {
  return c.cp437 == 0xDB && !(c.blink && !graphics);
}

}  // namespace

std::string Pen::message_style() const {
  switch (cell_mode(options_, false)) {
    case ColorMode::mono:
      return "\x1b[0m";
    case ColorMode::truecolor:
      return "\x1b[0;38;2;170;170;170;48;2;0;0;0m";
    case ColorMode::c256:
      // Entry 16 is the black of the colour cube, the same number nearest_256() gives for 0.
      return "\x1b[0;38;5;250;48;5;16m";
    case ColorMode::c16:
    case ColorMode::palette:
      break;
  }
  return "\x1b[0;37;40m";
}

std::string Pen::palette_reset() {
  if (!palette_changed_) return "";
  palette_changed_ = false;
  // Once the terminal has its own colours back, neither record of sent entries holds, so the next
  // palette_updates() that needs them sends them in full.
  palette_valid_ = false;
  dac_valid_ = false;
  dac_changed_ = false;
  return options_.palette == PaletteStyle::linux_console ? "\x1b]R" : "\x1b]104\x1b\\";
}

std::string Pen::clear_sequence() const {
  if (options_.colors == ColorMode::mono) return "\x1b[0m\x1b[2J";
  const bool rgb = options_.utf8 && options_.colors == ColorMode::truecolor;
  const bool indexed256 = options_.utf8 && options_.colors == ColorMode::c256;
  // The background is set before the erase because terminals with background colour erase fill the
  // cleared screen with the colour in force.
  return std::string(rgb          ? "\x1b[0;48;2;0;0;0m"
                     : indexed256 ? "\x1b[0;48;5;16m"
                                  : "\x1b[0;40m") +
         "\x1b[2J";
}

// Colours as changes from those in force; a reset only where bold or blink
// must go off, and then with both colours (a terminal's own default colours
// are not assumed, unless the options say what a reset gives).
void Pen::bbs(const Cell& c, bool graphics, std::string& out) {
  Sgr& now = sgr_;
  // Laid out as a text attribute: foreground in bits 0..3, background in bits 4..6, blink in bit
  // 7. Blinking 14 on 1 gives 0x9E. The & 7 folds a bright background onto its dark partner, since
  // bit 7 is taken by blink.
  auto want = static_cast<std::uint8_t>(nearest_16(c.fg) | (nearest_16(c.bg) & 7) << 4 |
                                        (c.blink && !graphics ? 0x80 : 0));
  if (now.bbs_known) {
    // Only the background shows, or only the foreground: the other stays.
    if (c.blank(options_.utf8))
      want = static_cast<std::uint8_t>((want & 0x70) | (now.bbs_attr & 0x8F));
    if (hides_background(c, graphics))
      want = static_cast<std::uint8_t>((want & 0x8F) | (now.bbs_attr & 0x70));
  }
  out += pc::sgr_change(now.bbs_known ? std::optional(now.bbs_attr) : std::nullopt, want,
                        !options_.reset_to_light_grey);
  now.bbs_known = true;
  now.bbs_attr = want;
}

// Applies the same exceptions as bbs(): a full block may differ in background, a blank in
// foreground and blink. With nothing known to be in force, no cell fits.
bool Pen::bbs_fits(const Cell& c, bool graphics) const {
  if (!sgr_.bbs_known) return false;
  const std::uint8_t now = sgr_.bbs_attr;
  if ((nearest_16(c.bg) & 7) != (now >> 4 & 7) && !hides_background(c, graphics)) return false;
  if (c.blank(options_.utf8)) return true;
  return nearest_16(c.fg) == (now & 15) && (c.blink && !graphics) == ((now & 0x80) != 0);
}

void Pen::text(const Cell& c, bool graphics, std::string& out) {
  // The SGR sent here also changes the colours that indexed() relies on, so its record is dropped
  // and its next sequence starts with a reset.
  sgr_.indexed = {};
  if (!options_.utf8 && options_.colors != ColorMode::mono) {
    bbs(c, graphics, out);
    return;
  }
  // Starting from a reset makes each string describe the whole state, so comparing it with
  // sgr_.style is enough to tell whether anything must be sent.
  std::string s = "\x1b[0";
  // A blank cell needs only its background (also in the palette modes,
  // where a reset foreground is never seen).
  const bool only_background = c.blank(options_.utf8);
  if (c.blink && !graphics && !only_background) s += ";5";
  const ColorMode mode = cell_mode(options_, graphics);
  auto indexed16 = [&](int fg, int bg) {
    if (!only_background) {
      s += ';';
      // Colours 8..15 use the bright ranges 90..97 and 100..107, so 15 on 0 becomes 97;40.
      append_int(s, (fg >= 8 ? 90 : 30) + pc::ansi_colour(fg));
    }
    s += ';';
    append_int(s, (bg >= 8 ? 100 : 40) + pc::ansi_colour(bg));
  };
  auto rgb = [&](std::uint32_t v) {
    append_int(s, static_cast<int>(v >> 16 & 255));
    s += ';';
    append_int(s, static_cast<int>(v >> 8 & 255));
    s += ';';
    append_int(s, static_cast<int>(v & 255));
  };
  // The cell's DAC entries serve directly as 256-colour numbers, which relies on palette_updates()
  // having redefined all 256.
  if (graphics && indexed_graphics(options_)) {
    if (!only_background) {
      s += ";38;5;";
      append_int(s, c.fg_index);
    }
    s += ";48;5;";
    append_int(s, c.bg_index);
  } else
    switch (mode) {
      case ColorMode::truecolor:
        if (!only_background) {
          s += ";38;2;";
          rgb(c.fg);
        }
        s += ";48;2;";
        rgb(c.bg);
        break;
      case ColorMode::c256:
        if (!only_background) {
          s += ";38;5;";
          append_int(s, nearest_256(c.fg));
        }
        s += ";48;5;";
        append_int(s, nearest_256(c.bg));
        break;
      case ColorMode::c16:
        indexed16(nearest_16(c.fg), nearest_16(c.bg));
        break;
      case ColorMode::palette:
        indexed16(c.fg_index, c.bg_index);
        break;
      case ColorMode::mono:
        // Bright text is bold; text lighter behind than in front is reversed.
        if (graphics) break;
        if (!only_background && nearest_16(c.fg) >= 8) s += ";1";
        // A blank has no foreground to compare with, so the fixed threshold of lit() decides
        // whether it is shown reversed.
        if (only_background ? lit(c.bg) : luminance(c.bg) > luminance(c.fg)) s += ";7";
        break;
    }
  s += 'm';
  if (s != sgr_.style) {
    out += s;
    sgr_.style = std::move(s);
  }
}

// Must count exactly the bytes indexed() would append. With plain set and both colours changing to
// 200 and 15, that is 3 + 8 + 7 + 1 = 19, the length of ESC [38;5;200;48;5;15m. Without plain, the
// base is 4 for the added 0, and each colour brings its own separator.
int Pen::indexed_cost(int fg, int bg) const {
  const Sgr::Indexed& now = sgr_.indexed;
  auto number = [](int v) { return 5 + digits(v); };  // 38;5;N
  if (!now.plain) return 4 + (fg >= 0 ? 1 + number(fg) : 0) + (bg >= 0 ? 1 + number(bg) : 0);
  const bool set_fg = fg >= 0 && fg != now.fg, set_bg = bg >= 0 && bg != now.bg;
  if (!set_fg && !set_bg) return 0;
  return 3 + (set_fg ? number(fg) : 0) + (set_bg ? number(bg) : 0) + (set_fg && set_bg ? 1 : 0);
}

// Call it only when indexed_cost() is not 0: with nothing to set it would append ESC [ m, which
// resets the terminal while the record still holds the old colours. It leaves sgr_.style alone, so
// forget_text() is needed before text is drawn again.
void Pen::indexed(int fg, int bg, std::string& out) {
  Sgr::Indexed& now = sgr_.indexed;
  std::string s = "\x1b[";
  if (!now.plain) {
    s += '0';
    // After the reset both colours count as unknown, so whichever is asked for gets sent; one
    // passed as -1 stays unknown.
    now = {-1, -1, true};
  }
  for (const auto& [want, channel, have] :
       {std::tuple{fg, "38;5;", &now.fg}, std::tuple{bg, "48;5;", &now.bg}}) {
    if (want < 0 || want == *have) continue;
    // Anything beyond the two bytes of ESC [ is an earlier parameter and needs a separator.
    if (s.size() > 2) s += ';';
    s += channel;
    append_int(s, want);
    *have = want;
  }
  out += s;
  out += 'm';
}

void Pen::palette_entry(int ansi, std::uint32_t rgb, std::string& out) const {
  static constexpr char hex[] = "0123456789abcdef";
  auto byte = [&](int shift) {
    const int v = static_cast<int>(rgb >> shift & 255);
    out += hex[v >> 4];
    out += hex[v & 15];
  };
  if (options_.palette == PaletteStyle::linux_console) {
    out += "\x1b]P";
    // This form has room for a single hex digit, so ansi must be 0..15, and it ends by its fixed
    // length without a terminator. Entry 1 as 0xAA0000 is sent as ESC ]P1aa0000.
    out += hex[ansi];
    for (int shift : {16, 8, 0}) byte(shift);
    return;
  }
  out += "\x1b]4;";
  append_int(out, ansi);
  out += ";rgb:";
  for (int shift : {16, 8, 0}) {
    byte(shift);
    if (shift) out += '/';
  }
  out += "\x1b\\";
}

void Pen::palette_updates(const Grid& grid, std::string& out) {
  if (grid.graphics && indexed_graphics(options_)) {
    for (std::size_t i = 0; i < 256; ++i) {
      // The first picture sends all 256 entries; later ones send only those whose colour changed,
      // until dac_valid_ is cleared.
      if (dac_valid_ && dac_sent_[i] == grid.dac_rgb[i]) continue;
      palette_entry(static_cast<int>(i), grid.dac_rgb[i], out);
      dac_sent_[i] = grid.dac_rgb[i];
    }
    dac_valid_ = true;
    // Setting palette_changed_ as well is what makes palette_reset() act after a picture, even
    // outside palette mode.
    dac_changed_ = palette_changed_ = true;
    palette_valid_ = false;  // the 16 text colours are among those redefined
    return;
  }
  // Leaving a picture: the terminal's own colours back for the text.
  if (dac_changed_) out += palette_reset();
  if (options_.colors != ColorMode::palette || !options_.utf8) return;
  // A picture is drawn in the terminal's own 16 colours.
  if (grid.graphics) {
    out += palette_reset();
    return;
  }
  for (int i = 0; i < 16; ++i) {
    if (palette_valid_ && palette_sent_[i] == grid.attribute_rgb[i]) continue;
    // The terminal's entry is numbered in ANSI order, while palette_sent_ and attribute_rgb stay
    // in PC attribute order.
    palette_entry(pc::ansi_colour(i) + (i >= 8 ? 8 : 0), grid.attribute_rgb[i], out);
    palette_sent_[i] = grid.attribute_rgb[i];
    palette_changed_ = true;
  }
  palette_valid_ = true;
}

}  // namespace hosts::ansi
