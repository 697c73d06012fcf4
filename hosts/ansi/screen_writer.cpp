#include "hosts/ansi/screen_writer.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <tuple>

#include "pc/cp437.h"

namespace hosts::ansi {

namespace {

// VGA colour order (blue = 1, red = 4) to ANSI order (red = 1, blue = 4).
constexpr std::array<int, 8> ansi_of_vga{0, 4, 2, 6, 1, 5, 3, 7};

constexpr std::array<std::uint32_t, 16> vga16{
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

int dist2(std::uint32_t a, std::uint32_t b) {
  const int dr = static_cast<int>(a >> 16 & 255) - static_cast<int>(b >> 16 & 255);
  const int dg = static_cast<int>(a >> 8 & 255) - static_cast<int>(b >> 8 & 255);
  const int db = static_cast<int>(a & 255) - static_cast<int>(b & 255);
  return dr * dr * 2 + dg * dg * 4 + db * db * 3;
}

void append_int(std::string& out, int v) {
  out += std::to_string(v);
}

void cup(std::string& out, int x, int y) {
  out += "\x1b[";
  append_int(out, y);
  out += ';';
  append_int(out, x);
  out += 'H';
}

}  // namespace

int nearest_256(std::uint32_t rgb) {
  static constexpr std::array<int, 6> level{0, 95, 135, 175, 215, 255};
  auto to_level = [](int v) {
    int best = 0;
    for (int i = 1; i < 6; ++i)
      if (std::abs(level[i] - v) < std::abs(level[best] - v)) best = i;
    return best;
  };
  const int r = to_level(rgb >> 16 & 255), g = to_level(rgb >> 8 & 255), b = to_level(rgb & 255);
  const int cube = 16 + 36 * r + 6 * g + b;
  const std::uint32_t cube_rgb =
      static_cast<std::uint32_t>(level[r] << 16 | level[g] << 8 | level[b]);
  const int grey_v = static_cast<int>(((rgb >> 16 & 255) + (rgb >> 8 & 255) + (rgb & 255)) / 3);
  const int gi = std::clamp((grey_v - 8 + 5) / 10, 0, 23);
  const int gl = 8 + 10 * gi;
  const std::uint32_t grey_rgb = static_cast<std::uint32_t>(gl << 16 | gl << 8 | gl);
  return dist2(rgb, grey_rgb) < dist2(rgb, cube_rgb) ? 232 + gi : cube;
}

int nearest_16(std::uint32_t rgb) {
  int best = 0, best_d = INT_MAX;
  for (int i = 0; i < 16; ++i) {
    const int d = dist2(rgb, vga16[i]);
    if (d < best_d) best = i, best_d = d;
  }
  return best;
}

bool lit(std::uint32_t rgb) {
  const int r = static_cast<int>(rgb >> 16 & 255), g = static_cast<int>(rgb >> 8 & 255),
            b = static_cast<int>(rgb & 255);
  return (2 * r + 5 * g + b) / 8 >= 64;
}

namespace {

int luminance(std::uint32_t rgb) {
  return static_cast<int>(2 * (rgb >> 16 & 255) + 5 * (rgb >> 8 & 255) + (rgb & 255));
}

// A cell as a terminal without colours shows it: text whose colours are
// alike is not seen; a picture's cell is a block of lit and dark halves.
Cell as_mono(Cell c, bool graphics) {
  if (graphics) {
    static constexpr std::uint32_t glyphs[4] = {' ', 0x2584, 0x2580, 0x2588};
    static constexpr std::uint8_t bytes[4] = {' ', 0xDC, 0xDF, 0xDB};
    const int halves = (lit(c.fg) ? 2 : 0) | (lit(c.bg) ? 1 : 0);
    c.glyph = glyphs[halves];
    c.cp437 = bytes[halves];
    c.fg = c.bg = 0;
  } else if (c.fg == c.bg) {
    c.glyph = ' ';
    c.cp437 = ' ';
  }
  return c;
}

// A full block that does not blink shows only its foreground.
bool hides_background(const Cell& c, bool graphics) {
  return c.cp437 == 0xDB && !(c.blink && !graphics);
}

}  // namespace

ColorMode ScreenWriter::mode_for(bool graphics) const {
  if (options_.colors == ColorMode::mono) return ColorMode::mono;
  if (!options_.utf8) return ColorMode::c16;
  if (graphics && options_.colors == ColorMode::palette) return ColorMode::c16;
  return options_.colors;
}

std::string ScreenWriter::message_style() const {
  switch (mode_for(false)) {
    case ColorMode::mono:
      return "\x1b[0m";
    case ColorMode::truecolor:
      return "\x1b[0;38;2;170;170;170;48;2;0;0;0m";
    case ColorMode::c256:
      return "\x1b[0;38;5;250;48;5;16m";
    case ColorMode::c16:
    case ColorMode::palette:
      break;
  }
  return "\x1b[0;37;40m";
}

std::string ScreenWriter::palette_reset() {
  if (!palette_changed_) return "";
  palette_changed_ = false;
  palette_valid_ = false;
  dac_valid_ = false;
  dac_changed_ = false;
  return options_.palette == PaletteStyle::linux_console ? "\x1b]R" : "\x1b]104\x1b\\";
}

std::string ScreenWriter::clear_sequence() const {
  if (options_.colors == ColorMode::mono) return "\x1b[0m\x1b[2J";
  const bool rgb = options_.utf8 && options_.colors == ColorMode::truecolor;
  const bool indexed256 = options_.utf8 && options_.colors == ColorMode::c256;
  return std::string(rgb          ? "\x1b[0;48;2;0;0;0m"
                     : indexed256 ? "\x1b[0;48;5;16m"
                                  : "\x1b[0;40m") +
         "\x1b[2J";
}

bool ScreenWriter::blank(const Cell& c) const {
  return options_.utf8 ? c.glyph == ' ' : (c.cp437 == ' ' || c.cp437 == 0 || c.cp437 == 0xFF);
}

bool ScreenWriter::looks_same(const Cell& a, const Cell& b, bool graphics) const {
  if (a.unknown || b.unknown) return false;
  const bool both_blank = blank(a) && blank(b);  // a blank cell shows only its background
  // Without colours only the glyph, bold, reverse and blink are seen.
  if (options_.colors == ColorMode::mono) {
    auto seen = [&](const Cell& c) {
      if (blank(c)) return std::array<bool, 3>{false, lit(c.bg), false};
      return std::array<bool, 3>{nearest_16(c.fg) >= 8, luminance(c.bg) > luminance(c.fg),
                                 c.blink && !graphics};
    };
    return a.glyph == b.glyph && a.cp437 == b.cp437 && seen(a) == seen(b);
  }
  // BBS output shows the nearest of the 16 colours (eight backgrounds).
  if (!options_.utf8) {
    const int abg = nearest_16(a.bg) & 7, bbg = nearest_16(b.bg) & 7;
    if (both_blank) return abg == bbg;
    return a.cp437 == b.cp437 && nearest_16(a.fg) == nearest_16(b.fg) && abg == bbg &&
           (a.blink && !graphics) == (b.blink && !graphics);
  }
  // Pictures by DAC entry: a change of an entry's colour goes by OSC 4.
  if (graphics && indexed_graphics()) {
    if (both_blank) return a.bg_index == b.bg_index;
    return a.glyph == b.glyph && a.fg_index == b.fg_index && a.bg_index == b.bg_index;
  }
  // In palette mode a colour change of the text reaches the screen through OSC 4.
  if (options_.colors == ColorMode::palette && options_.utf8 && !graphics) {
    if (both_blank) return a.bg_index == b.bg_index;
    return a.glyph == b.glyph && a.cp437 == b.cp437 && a.fg_index == b.fg_index &&
           a.bg_index == b.bg_index && a.blink == b.blink;
  }
  if (both_blank) return a.bg == b.bg && a.bg_index == b.bg_index;
  return a == b;
}

// Colours as changes from those in force; a reset only where bold or blink
// must go off, and then with both colours (a terminal's own default colours
// are not assumed).
void ScreenWriter::bbs_style(const Cell& c, bool graphics, std::string& out) {
  const int fg16 = nearest_16(c.fg);
  int bg = ansi_of_vga[nearest_16(c.bg) & 7];
  int fg = ansi_of_vga[fg16 & 7];
  bool bold = fg16 >= 8, blink = c.blink && !graphics;
  if (blank(c) && bbs_known_) {  // only the background shows
    fg = bbs_fg_;
    bold = bbs_bold_;
    blink = bbs_blink_;
  }
  if (hides_background(c, graphics) && bbs_known_) bg = bbs_bg_;
  std::string s;
  auto part = [&](int v) {
    s += s.empty() ? "\x1b[" : ";";
    append_int(s, v);
  };
  if (!bbs_known_ || (bbs_bold_ && !bold) || (bbs_blink_ && !blink)) {
    part(0);
    if (bold) part(1);
    if (blink) part(5);
    part(30 + fg);
    part(40 + bg);
  } else {
    if (bold && !bbs_bold_) part(1);
    if (blink && !bbs_blink_) part(5);
    if (fg != bbs_fg_) part(30 + fg);
    if (bg != bbs_bg_) part(40 + bg);
  }
  if (s.empty()) return;
  out += s;
  out += 'm';
  bbs_known_ = true;
  bbs_fg_ = fg;
  bbs_bg_ = bg;
  bbs_bold_ = bold;
  bbs_blink_ = blink;
}

void ScreenWriter::style(const Cell& c, bool graphics, std::string& out) {
  pen_ = {};
  if (!options_.utf8 && options_.colors != ColorMode::mono) {
    bbs_style(c, graphics, out);
    return;
  }
  std::string s = "\x1b[0";
  // A blank cell needs only its background (also in the palette modes,
  // where a reset foreground is never seen).
  const bool only_background = blank(c);
  if (c.blink && !graphics && !only_background) s += ";5";
  const ColorMode mode = mode_for(graphics);
  auto indexed = [&](int fg, int bg) {
    if (!only_background) {
      s += ';';
      append_int(s, (fg >= 8 ? 90 : 30) + ansi_of_vga[fg & 7]);
    }
    s += ';';
    append_int(s, (bg >= 8 ? 100 : 40) + ansi_of_vga[bg & 7]);
  };
  if (graphics && indexed_graphics()) {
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
          append_int(s, static_cast<int>(c.fg >> 16 & 255));
          s += ';';
          append_int(s, static_cast<int>(c.fg >> 8 & 255));
          s += ';';
          append_int(s, static_cast<int>(c.fg & 255));
        }
        s += ";48;2;";
        append_int(s, static_cast<int>(c.bg >> 16 & 255));
        s += ';';
        append_int(s, static_cast<int>(c.bg >> 8 & 255));
        s += ';';
        append_int(s, static_cast<int>(c.bg & 255));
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
        indexed(nearest_16(c.fg), nearest_16(c.bg));
        break;
      case ColorMode::palette:
        indexed(c.fg_index, c.bg_index);
        break;
      case ColorMode::mono:
        // Bright text is bold; text lighter behind than in front is reversed.
        if (graphics) break;
        if (!only_background && nearest_16(c.fg) >= 8) s += ";1";
        if (only_background ? lit(c.bg) : luminance(c.bg) > luminance(c.fg)) s += ";7";
        break;
    }
  s += 'm';
  if (s != style_) {
    out += s;
    style_ = std::move(s);
  }
}

void ScreenWriter::glyph(const Cell& c, std::string& out) const {
  if (options_.utf8) {
    pc::cp437::append_utf8(out, static_cast<char32_t>(c.glyph));
    return;
  }
  std::uint8_t b = c.cp437;
  // Bytes a terminal acts on instead of showing.
  if (b == 0 || (b >= 7 && b <= 13) || b == 0x1B || b == 0xFF) b = ' ';
  out += static_cast<char>(b);
}

void ScreenWriter::palette_entry(int ansi, std::uint32_t rgb, std::string& out) const {
  static constexpr char hex[] = "0123456789abcdef";
  auto byte = [&](int shift) {
    const int v = static_cast<int>(rgb >> shift & 255);
    out += hex[v >> 4];
    out += hex[v & 15];
  };
  if (options_.palette == PaletteStyle::linux_console) {
    out += "\x1b]P";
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

void ScreenWriter::palette_updates(const Grid& grid, std::string& out) {
  if (grid.graphics && indexed_graphics()) {
    for (std::size_t i = 0; i < 256; ++i) {
      if (dac_valid_ && dac_sent_[i] == grid.dac_rgb[i]) continue;
      palette_entry(static_cast<int>(i), grid.dac_rgb[i], out);
      dac_sent_[i] = grid.dac_rgb[i];
    }
    dac_valid_ = true;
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
    palette_entry(ansi_of_vga[i & 7] + (i >= 8 ? 8 : 0), grid.attribute_rgb[i], out);
    palette_sent_[i] = grid.attribute_rgb[i];
    palette_changed_ = true;
  }
  palette_valid_ = true;
}

// Whether `c` shows as it should with the BBS colours in force.
bool ScreenWriter::bbs_style_fits(const Cell& c, bool graphics) const {
  if (!bbs_known_) return false;
  const int fg16 = nearest_16(c.fg);
  if (ansi_of_vga[nearest_16(c.bg) & 7] != bbs_bg_ && !hides_background(c, graphics)) return false;
  if (blank(c)) return true;
  return ansi_of_vga[fg16 & 7] == bbs_fg_ && (fg16 >= 8) == bbs_bold_ &&
         (c.blink && !graphics) == bbs_blink_;
}

// BBS output: a short step along the row re-sends the unchanged cells in
// between where they need no colour change, a longer one moves forward.
bool ScreenWriter::bbs_step(const Grid& grid, int x0, int y0, int tx, int ty, std::string& out) {
  if (options_.utf8 || !cursor_known_ || cur_y_ != ty || tx <= cur_x_ || cur_x_ < x0 ||
      cur_x_ >= x0 + grid.width)
    return false;
  const int gap = tx - cur_x_;
  if (gap <= 3) {
    std::string cells;
    bool fits = true;
    for (int x = cur_x_; x < tx && fits; ++x) {
      const Cell& shown = last_.at(x - x0, ty - y0);
      fits = !shown.unknown && !(x == unwritten_x_ && ty == unwritten_y_) &&
             bbs_style_fits(shown, grid.graphics);
      if (fits) glyph(shown, cells);
    }
    if (fits) {
      out += cells;
      return true;
    }
  }
  out += "\x1b[";
  if (gap > 1) append_int(out, gap);
  out += 'C';
  return true;
}

namespace {

int digits(int v) {
  return v >= 100 ? 3 : v >= 10 ? 2 : 1;
}

int glyph_bytes(std::uint32_t glyph) {
  return glyph == ' ' ? 1 : 3;
}

// A half-block cell of DAC entries `top` and `bottom` drawn as a glyph in
// a foreground and a background colour (-1: either shows the same).
struct Drawing {
  std::uint32_t glyph;
  int fg, bg;
};

// The ways a cell can be drawn: a space or a full block for one colour,
// the upper or the lower half block for two.
std::array<Drawing, 2> drawings(int top, int bottom) {
  if (top == bottom) return {Drawing{' ', -1, top}, Drawing{0x2588, top, -1}};
  return {Drawing{0x2580, top, bottom}, Drawing{0x2584, bottom, top}};
}

}  // namespace

void ScreenWriter::flush_run(std::string& out) {
  if (run_count_ == 0) return;
  pc::cp437::append_utf8(out, static_cast<char32_t>(run_glyph_));
  const int more = run_count_ - 1;
  if (options_.repeat && more > 0 && 3 + digits(more) < more * glyph_bytes(run_glyph_)) {
    out += "\x1b[";
    append_int(out, more);
    out += 'b';
  } else {
    for (int i = 0; i < more; ++i) pc::cp437::append_utf8(out, static_cast<char32_t>(run_glyph_));
  }
  run_count_ = 0;
}

void ScreenWriter::put_glyph(std::uint32_t glyph, std::string& out) {
  if (run_count_ > 0 && glyph != run_glyph_) flush_run(out);
  run_glyph_ = glyph;
  ++run_count_;
  ++cur_x_;
}

// The shortest cursor addressing: forward along the row, or to a place.
void ScreenWriter::move_to(int x, int y, std::string& out) {
  if (cursor_known_ && cur_x_ == x && cur_y_ == y) return;
  flush_run(out);
  if (cursor_known_ && cur_y_ == y && cur_x_ < x) {
    out += "\x1b[";
    if (x - cur_x_ > 1) append_int(out, x - cur_x_);
    out += 'C';
  } else if (x == 1) {
    out += "\x1b[";
    if (y > 1) append_int(out, y);
    out += 'H';
  } else {
    cup(out, x, y);
  }
  cursor_known_ = true;
  cur_x_ = x;
  cur_y_ = y;
}

// Pictures by DAC entry: cell (x, y) of the grid, with the fewest bytes.
void ScreenWriter::write_indexed_cell(const Grid& grid, int x0, int y0, int x, int y,
                                      std::string& out) {
  style_.clear();  // the text's SGR is sent afresh after a picture
  // What setting the pen for `d` costs in bytes (0: nothing to send).
  auto pen_cost = [this](const Drawing& d) {
    auto number = [](int v) { return 5 + digits(v); };  // 38;5;N
    if (!pen_.plain)
      return 4 + (d.fg >= 0 ? 1 + number(d.fg) : 0) + (d.bg >= 0 ? 1 + number(d.bg) : 0);
    const bool fg = d.fg >= 0 && d.fg != pen_.fg, bg = d.bg >= 0 && d.bg != pen_.bg;
    if (!fg && !bg) return 0;
    return 3 + (fg ? number(d.fg) : 0) + (bg ? number(d.bg) : 0) + (fg && bg ? 1 : 0);
  };
  auto cheapest = [&](const Cell& c) {
    const std::array<Drawing, 2> ways = drawings(blank(c) ? c.bg_index : c.fg_index, c.bg_index);
    const int a = pen_cost(ways[0]) + glyph_bytes(ways[0].glyph);
    const int b = pen_cost(ways[1]) + glyph_bytes(ways[1].glyph);
    return b < a ? ways[1] : ways[0];
  };
  const int tx = x0 + x, ty = y0 + y;
  // A short gap of cells the terminal shows as they are, which the pen
  // draws without a change, is cheaper written again than stepped over.
  if (cursor_known_ && cur_y_ == ty && cur_x_ < tx && cur_x_ >= x0) {
    const int gap = tx - cur_x_;
    const int step_bytes = gap > 1 ? 3 + digits(gap) : 3;
    int bytes = 0;
    for (int g = cur_x_ - x0; g < x && bytes <= step_bytes; ++g) {
      const Cell& shown = last_.at(g, y);
      const bool writable = !shown.unknown && !(x0 + g == unwritten_x_ && ty == unwritten_y_);
      const Drawing d = cheapest(shown);
      bytes += writable && pen_cost(d) == 0 ? glyph_bytes(d.glyph) : step_bytes + 1;
    }
    if (bytes <= step_bytes)
      for (int g = cur_x_ - x0; g < x; ++g) put_glyph(cheapest(last_.at(g, y)).glyph, out);
  }
  move_to(tx, ty, out);
  const Drawing d = cheapest(grid.at(x, y));
  if (pen_cost(d) > 0) {
    flush_run(out);
    std::string s = "\x1b[";
    if (!pen_.plain) {
      s += '0';
      pen_ = {-1, -1, true};
    }
    for (const auto& [want, channel, have] :
         {std::tuple{d.fg, "38;5;", &pen_.fg}, std::tuple{d.bg, "48;5;", &pen_.bg}}) {
      if (want < 0 || want == *have) continue;
      if (s.size() > 2) s += ';';
      s += channel;
      append_int(s, want);
      *have = want;
    }
    out += s;
    out += 'm';
  }
  put_glyph(d.glyph, out);
}

void ScreenWriter::move_to_cell(const Grid& grid, int x0, int y0, int tx, int ty,
                                std::string& out) {
  if ((!cursor_known_ || cur_x_ != tx || cur_y_ != ty) && !bbs_step(grid, x0, y0, tx, ty, out))
    cup(out, tx, ty);
  cursor_known_ = true;
  cur_x_ = tx;
  cur_y_ = ty;
}

void ScreenWriter::write_cell(const Grid& grid, int x0, int y0, const Cell& c, int tx, int ty,
                              std::string& out) {
  move_to_cell(grid, x0, y0, tx, ty, out);
  style(c, grid.graphics, out);
  glyph(c, out);
  cur_x_ = tx + 1;
}

bool ScreenWriter::draw(const Grid& grid, int x0, int y0, std::string& out, std::size_t max_bytes,
                        DrawOrder order) {
  const bool full = !valid_ || last_.width != grid.width || last_.height != grid.height ||
                    last_.graphics != grid.graphics || last_x0_ != x0 || last_y0_ != y0;
  if (full) {
    // What the terminal shows: blank on black after a clear, else unknown.
    Cell shown;
    shown.bg_index = 0;
    shown.bg = 0;
    shown.unknown = !cleared_;
    last_.width = grid.width;
    last_.height = grid.height;
    last_.graphics = grid.graphics;
    last_.cells.assign(grid.cells.size(), shown);
  }
  cleared_ = false;
  palette_updates(grid, out);
  const bool mono = options_.colors == ColorMode::mono;
  auto seen = [&](const Cell& c) { return mono ? as_mono(c, grid.graphics) : c; };
  const std::size_t start = out.size();
  const bool indexed = grid.graphics && indexed_graphics();
  const bool limited = max_bytes != static_cast<std::size_t>(-1);
  // Sends the changed cells of row y in [x_from, x_to) while they fit;
  // false, with the column in `stop_x`, when one did not.
  int stop_x = 0;
  auto send_row = [&](int y, int x_from, int x_to) {
    for (int x = x_from; x < x_to; ++x) {
      stop_x = x;
      const Cell c = seen(grid.at(x, y));
      if (looks_same(c, seen(last_.at(x, y)), grid.graphics)) continue;
      const int tx = x0 + x, ty = y0 + y;
      if (tx == unwritten_x_ && ty == unwritten_y_) continue;
      if (indexed) {
        if (out.size() > start && out.size() - start >= max_bytes) return false;
        write_indexed_cell(grid, x0, y0, x, y, out);
      } else if (!limited) {
        write_cell(grid, x0, y0, c, tx, ty, out);
      } else {
        // What would go past the limit is taken back, but for a move to
        // the cell that fits: the next draw goes on from there.
        const std::size_t before = out.size();
        const SentState state = sent_state();
        write_cell(grid, x0, y0, c, tx, ty, out);
        if (out.size() - start <= max_bytes) {
          last_.at(x, y) = grid.at(x, y);
          continue;
        }
        // Too much: a move or a cell's colours and glyph, whichever comes
        // next, goes alone if it is the first thing sent.
        const bool first = before == start;
        out.resize(before);
        restore(state);
        move_to_cell(grid, x0, y0, tx, ty, out);
        if (out.size() == before && first) {
          write_cell(grid, x0, y0, c, tx, ty, out);
          last_.at(x, y) = grid.at(x, y);
          continue;
        }
        if (out.size() - start > max_bytes && !first) {
          out.resize(before);
          restore(state);
        }
        return false;
      }
      last_.at(x, y) = grid.at(x, y);
    }
    return true;
  };
  bool complete = true;
  int stop_y = 0;
  const int w = grid.width, h = grid.height;
  if (!limited || order == DrawOrder::cursor_row_first) {
    const int first =
        grid.cursor_visible && grid.cursor_row >= 0 && grid.cursor_row < h ? grid.cursor_row : -1;
    if (first >= 0) complete = send_row(stop_y = first, 0, w);
    for (int y = 0; complete && y < h; ++y) {
      if (y != first) complete = send_row(stop_y = y, 0, w);
    }
  } else {
    // On from where the last draw stopped, round the page: a row that
    // changes in every frame does not keep the others from their turn.
    const int ry = resume_row_ < h ? resume_row_ : 0, rx = resume_col_ < w ? resume_col_ : 0;
    complete = send_row(stop_y = ry, rx, w);
    for (int i = 1; complete && i < h; ++i) complete = send_row(stop_y = (ry + i) % h, 0, w);
    if (complete && rx > 0) complete = send_row(stop_y = ry, 0, rx);
  }
  resume_row_ = complete ? 0 : stop_y;
  resume_col_ = complete ? 0 : stop_x;
  flush_run(out);
  last_x0_ = x0;
  last_y0_ = y0;
  valid_ = true;
  if (!complete) return false;
  // The hardware cursor, with the cells or, past the budget, on its own.
  std::string cursor;
  const int want = grid.cursor_visible ? (grid.cursor_block ? 2 : 1) : 0;
  const int tx = x0 + grid.cursor_column, ty = y0 + grid.cursor_row;
  const bool move = want != 0 && (!cursor_known_ || cur_x_ != tx || cur_y_ != ty);
  if (move) cup(cursor, tx, ty);
  // BBS terminals show and hide the cursor but know no cursor shapes.
  const bool shapes = options_.cursor_shape && options_.utf8;
  const bool change =
      want != shown_cursor_ && (shapes || shown_cursor_ < 0 || (want != 0) != (shown_cursor_ != 0));
  if (change && options_.cursor_visibility) {
    if (want == 0) {
      cursor += "\x1b[?25l";
    } else {
      if (shapes) cursor += want == 2 ? "\x1b[1 q" : "\x1b[3 q";
      cursor += "\x1b[?25h";
    }
  }
  if (limited && out.size() > start && out.size() - start + cursor.size() > max_bytes) return false;
  out += cursor;
  if (move) {
    cursor_known_ = true;
    cur_x_ = tx;
    cur_y_ = ty;
  }
  shown_cursor_ = want;
  return true;
}

std::string ScreenWriter::plain_lines(const Grid& grid) {
  std::string out;
  style_.clear();
  bbs_known_ = false;
  const bool mono = options_.colors == ColorMode::mono;
  for (int y = 0; y < grid.height; ++y) {
    for (int x = 0; x < grid.width; ++x) {
      const Cell c = mono ? as_mono(grid.at(x, y), grid.graphics) : grid.at(x, y);
      style(c, grid.graphics, out);
      glyph(c, out);
    }
    out += "\x1b[0m";
    style_.clear();
    bbs_known_ = false;
    if (y + 1 < grid.height) out += "\r\n";
  }
  return out;
}

}  // namespace hosts::ansi
