#include "hosts/ansi/screen_writer.h"

#include <array>

#include "hosts/ansi/colour_reduction.h"
#include "pc/cp437.h"

namespace hosts::ansi {

namespace {

void cup(std::string& out, int x, int y) {
  out += "\x1b[";
  append_int(out, y);
  out += ';';
  append_int(out, x);
  out += 'H';
}

}  // namespace

bool ScreenWriter::looks_same(const Cell& a, const Cell& b, bool graphics) const {
  if (a.unknown || b.unknown) return false;
  // A blank cell shows only its background.
  const bool both_blank = a.blank(options_.utf8) && b.blank(options_.utf8);
  // Without colours only the glyph, bold, reverse and blink are seen.
  if (options_.colors == ColorMode::mono) {
    auto seen = [&](const Cell& c) {
      if (c.blank(options_.utf8)) return std::array<bool, 3>{false, lit(c.bg), false};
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
             pen_.bbs_fits(shown, grid.graphics);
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
  pen_.forget_text();  // the text's SGR is sent afresh after a picture
  // What setting the pen for `d` costs in bytes (0: nothing to send).
  auto pen_cost = [this](const Drawing& d) { return pen_.indexed_cost(d.fg, d.bg); };
  auto cheapest = [&](const Cell& c) {
    const std::array<Drawing, 2> ways =
        drawings(c.blank(options_.utf8) ? c.bg_index : c.fg_index, c.bg_index);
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
    pen_.indexed(d.fg, d.bg, out);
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
  pen_.text(c, grid.graphics, out);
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
  pen_.palette_updates(grid, out);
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
      } else if (!write_cell_within(grid, x0, y0, c, tx, ty, out, start, max_bytes)) {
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
  // The hardware cursor, with the cells or, past the budget, on its own:
  // its move, then its visibility.
  auto within = [&](std::size_t bytes) {
    return !limited || out.size() == start || out.size() - start + bytes <= max_bytes;
  };
  const int want = grid.cursor_visible ? (grid.cursor_block ? 2 : 1) : 0;
  const int tx = x0 + grid.cursor_column, ty = y0 + grid.cursor_row;
  if (want != 0 && (!cursor_known_ || cur_x_ != tx || cur_y_ != ty)) {
    std::string move;
    cup(move, tx, ty);
    if (!within(move.size())) return false;
    out += move;
    cursor_known_ = true;
    cur_x_ = tx;
    cur_y_ = ty;
  }
  // BBS terminals show and hide the cursor but know no cursor shapes.
  std::string cursor;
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
  if (!within(cursor.size())) return false;
  out += cursor;
  shown_cursor_ = want;
  return true;
}

bool ScreenWriter::write_cell_within(const Grid& grid, int x0, int y0, const Cell& c, int tx,
                                     int ty, std::string& out, std::size_t start,
                                     std::size_t max_bytes) {
  // Each sequence that would go past the budget is taken back, but for the
  // first of the draw.
  SentState state = sent_state();
  std::size_t mark = out.size();
  auto kept = [&] {
    if (out.size() - start <= max_bytes || mark == start) return true;
    out.resize(mark);
    restore(state);
    return false;
  };
  move_to_cell(grid, x0, y0, tx, ty, out);
  if (!kept()) return false;
  state = sent_state();
  mark = out.size();
  pen_.text(c, grid.graphics, out);
  if (!kept()) return false;
  state = sent_state();
  mark = out.size();
  glyph(c, out);
  if (!kept()) return false;
  cur_x_ = tx + 1;
  return true;
}

std::string ScreenWriter::plain_lines(const Grid& grid) {
  std::string out;
  pen_.forget_text();
  const bool mono = options_.colors == ColorMode::mono;
  for (int y = 0; y < grid.height; ++y) {
    for (int x = 0; x < grid.width; ++x) {
      const Cell c = mono ? as_mono(grid.at(x, y), grid.graphics) : grid.at(x, y);
      pen_.text(c, grid.graphics, out);
      glyph(c, out);
    }
    out += "\x1b[0m";
    pen_.forget_text();
    if (y + 1 < grid.height) out += "\r\n";
  }
  return out;
}

}  // namespace hosts::ansi
