// What the monitor shows of the VGA state, frame by frame.
//
// Text mode (80 x 25, 9 x 16 cells, 720 x 400): each cell's character is
// looked up in the 8 x 16 font; a set dot shows the foreground colour, a
// clear one the background.  The ninth dot column repeats the eighth for the
// line-drawing characters 0xC0..0xDF, so horizontal lines join, and is
// background for all others.  Colours go through the attribute controller's
// palette to a DAC entry.  With blink enabled, attribute bit 7 selects blink
// and the background is bits 4..6 only.  The blink counter runs at
// frame / 16: in its even phase blinking characters show, in its odd phase
// their dots show the background.  The cursor counter runs at frame / 8: in
// the even phase the cursor is on and sets every font dot of its scan lines
// (start..end of the cell) to the cell's foreground.  The text page is always
// shown from offset 0 (the programs never move the start address in text
// mode).
//
// Mode 13h (320 x 200, 640 x 400): the 200 pixel rows are each scanned
// twice, 400 scan lines.  Scan line s shows, while s is not above the line
// compare value, the row s / 2 of video memory from the start address (in
// units of 4 bytes); below it, the row (s - line compare - 1) / 2 of memory
// from offset 0.  Video memory is 256 KiB; the 64 KiB A000 window is its
// start, and the rest is never written and reads 0.  Each pixel is two dots
// wide.
#include "pc/renderer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "pc/text_attr.h"
#include "pc/text_page.h"

namespace pc {

namespace {

constexpr int cell_height = 16;
constexpr int picture_lines = 400;
constexpr std::uint32_t vga_memory_bytes = 256 * 1024;

constexpr int cursor_phase_frames = 8;
constexpr int blink_phase_frames = 16;

bool even_phase(std::uint64_t frame, int phase_frames) {
  return (frame / phase_frames) % 2 == 0;
}
std::uint64_t next_phase(std::uint64_t frame, int phase_frames) {
  return (frame / phase_frames + 1) * phase_frames;
}

// --- mode 13h -------------------------------------------------------------

// Where in video memory scan line s begins: above or on the split, the row
// s / 2 from the start address; below it, the row (s - split - 1) / 2 from 0.
std::uint32_t line_offset(const FrameInputs& in, int s) {
  if (s > in.line_compare) return static_cast<std::uint32_t>((s - in.line_compare - 1) / 2) * 320;
  return (static_cast<std::uint32_t>(in.start_address) * 4 +
          static_cast<std::uint32_t>(s / 2) * 320) %
         vga_memory_bytes;
}

// The 320 DAC indices of the line that begins at `offset`: straight from
// the window when the line lies in it, else gathered into `spare` in runs
// (memory past the window reads 0, offsets wrap at 256 KiB).
const std::uint8_t* line_indices(const std::uint8_t* memory, std::uint32_t offset,
                                 std::uint8_t* spare) {
  if (offset + index_width <= Segment::size) return memory + offset;
  int done = 0;
  while (done < index_width) {
    if (offset < Segment::size) {
      const int n = std::min<int>(index_width - done, static_cast<int>(Segment::size - offset));
      std::memcpy(spare + done, memory + offset, static_cast<std::size_t>(n));
      done += n;
      offset += static_cast<std::uint32_t>(n);
    } else {
      const int n = std::min<int>(index_width - done, static_cast<int>(vga_memory_bytes - offset));
      std::memset(spare + done, 0, static_cast<std::size_t>(n));
      done += n;
      offset = (offset + static_cast<std::uint32_t>(n)) % vga_memory_bytes;
    }
  }
  return spare;
}

// --- the painter ----------------------------------------------------------

// The "colours" of a picture drawn as DAC indices: entry i is i.
std::array<std::uint32_t, 256> index_colours() {
  std::array<std::uint32_t, 256> c{};
  for (std::uint32_t i = 0; i < 256; ++i) c[i] = i;
  return c;
}

// Paints one scan line of a frame's picture at a time, its dots as colours:
// 320 a line in mode 13h (each two dots wide on the picture), 720 or 640 in
// text mode.  `memory` is what the inputs' memory holds (the inputs' own
// copy, or the VGA's memory itself).
class Painter {
 public:
  Painter(const FrameInputs& in, const std::uint8_t* memory, RenderOptions options)
      : in_(in),
        memory_(memory),
        graphics_(in.mode == VideoMode::graphics320x200),
        cell_width_(options.eight_dot_cells ? 8 : 9),
        dac_(options.dac_indices ? index_colours() : dac_colours(in.dac)) {
    if (graphics_) {
      for (std::size_t i = 0; i < 256; ++i) pair_[i] = std::uint64_t{dac_[i]} * 0x100000001ull;
      return;
    }
    for (int at = 0; at < 256; ++at) {
      const TextAttr attr = decode_attr(static_cast<std::uint8_t>(at), in.blink_enabled);
      fg_[at] = dac_[in.attribute_palette[attr.fg]];
      bg_[at] = dac_[in.attribute_palette[attr.bg]];
      hidden_[at] = attr.blink && !in.blink_phase_on;
    }
    cursor_on_ = in.cursor_phase_on && in.cursor_visible;
  }

  bool graphics() const { return graphics_; }
  int width() const { return graphics_ ? 640 : text_columns * cell_width_; }
  int dots() const { return graphics_ ? index_width : width(); }
  // Lines with equal keys show the same dots.
  std::uint32_t key(int s) const {
    return graphics_ ? line_offset(in_, s) : static_cast<std::uint32_t>(s) | 0x80000000u;
  }

  // Mode 13h at the picture's width: line s's dots, each twice, into each
  // of the `count` (1 or 2) rows of `out`.  The line's indices are read four
  // at a time and each colour pair goes out as one 16-byte store: the loop
  // is bound by loads and stores, not by arithmetic.
  void paint_doubled(int s, std::uint32_t* const out[2], int count) const {
    const std::uint8_t* idx = line_indices(memory_, line_offset(in_, s), spare_.data());
    const std::uint64_t* pair = pair_.data();
    std::uint32_t* a = out[0];
    std::uint32_t* b = out[count > 1 ? 1 : 0];
    const auto put = [&](std::uint64_t left, std::uint64_t right) {
      const std::uint64_t c[2] = {left, right};
      std::memcpy(a, c, sizeof c);
      std::memcpy(b, c, sizeof c);
      a += 4;
      b += 4;
    };
    static_assert(index_width % 4 == 0);
    for (int x = 0; x < index_width; x += 4) {
      std::uint8_t four[4];
      std::memcpy(four, idx + x, sizeof four);
      put(pair[four[0]], pair[four[1]]);
      put(pair[four[2]], pair[four[3]]);
    }
  }

  void paint(int s, std::uint32_t* out) const {
    if (graphics_) {
      const std::uint8_t* idx = line_indices(memory_, line_offset(in_, s), spare_.data());
      for (int x = 0; x < index_width; ++x) out[x] = dac_[idx[x]];
    } else {
      paint_text(s, out);
    }
  }

 private:
  void paint_text(int s, std::uint32_t* out) const {
    const int row = s / cell_height, line = s % cell_height;
    const std::uint8_t* cells = memory_ + static_cast<std::size_t>(row) * text_row_bytes;
    const std::uint8_t* glyphs = font8x16() + line;
    const bool cursor_line = cursor_on_ && row == in_.cursor_row && line >= in_.cursor_start_line &&
                             line <= in_.cursor_end_line;
    const bool nine = cell_width_ == 9;
    for (int col = 0; col < text_columns; ++col, out += cell_width_) {
      const std::uint8_t ch = cells[col * 2], at = cells[col * 2 + 1];
      const std::uint32_t fg = fg_[at], bg = bg_[at];
      std::uint8_t dots = hidden_[at] ? 0 : glyphs[ch * cell_height];
      if (cursor_line && col == in_.cursor_column) dots = 0xFF;
      for (int x = 0; x < 8; ++x) out[x] = (dots & (0x80 >> x)) ? fg : bg;
      if (nine) out[8] = (ch >= 0xC0 && ch <= 0xDF && (dots & 1)) ? fg : bg;
    }
  }

  const FrameInputs& in_;
  const std::uint8_t* memory_;
  bool graphics_;
  int cell_width_;
  std::array<std::uint32_t, 256> dac_;
  // Each is filled by the constructor for the mode that uses it.
  std::array<std::uint64_t, 256> pair_;  // a colour twice, two dots in one store
  std::array<std::uint32_t, 256> fg_, bg_;
  std::array<bool, 256> hidden_;
  bool cursor_on_ = false;
  mutable std::array<std::uint8_t, index_width> spare_;  // a wrapped line's indices
};

// --- scaling ---------------------------------------------------------------

// The source of each of `to` dots scaled from `from`: the one under its
// middle, in 16.16 fixed point (the steps a scaling blitter takes).
class Nearest {
 public:
  Nearest(int from, int to)
      : step_((static_cast<std::uint64_t>(from) << 16) / static_cast<std::uint64_t>(to)) {}
  int at(int i) const {
    return static_cast<int>((step_ / 2 + static_cast<std::uint64_t>(i) * step_) >> 16);
  }

 private:
  std::uint64_t step_;
};

// --- what changed ---------------------------------------------------------

// Per DAC entry, whether its colour differs.
std::array<bool, 256> changed_colours(const Palette& a, const Palette& b) {
  std::array<bool, 256> c{};
  for (std::size_t i = 0; i < 256; ++i)
    c[i] = a[i * 3] != b[i * 3] || a[i * 3 + 1] != b[i * 3 + 1] || a[i * 3 + 2] != b[i * 3 + 2];
  return c;
}

// Finds the first and the last line of `lines` for which `differs` holds.
template <class Differs>
std::optional<RowBand> band_of(int lines, Differs differs) {
  int first = 0;
  while (first < lines && !differs(first)) ++first;
  if (first == lines) return std::nullopt;
  int last = lines - 1;
  while (last > first && !differs(last)) --last;
  return RowBand{first, last - first + 1};
}

std::optional<RowBand> changed_graphics_lines(const FrameInputs& a, const FrameInputs& b) {
  const std::array<bool, 256> colour = changed_colours(a.dac, b.dac);
  const bool any_colour = std::find(colour.begin(), colour.end(), true) != colour.end();
  std::array<std::uint8_t, index_width> spare_a{}, spare_b{};
  return band_of(picture_lines, [&](int s) {
    const std::uint8_t* pa = line_indices(a.memory.data(), line_offset(a, s), spare_a.data());
    const std::uint8_t* pb = line_indices(b.memory.data(), line_offset(b, s), spare_b.data());
    if (std::memcmp(pa, pb, index_width) != 0) return true;
    if (any_colour)
      for (int x = 0; x < index_width; ++x)
        if (colour[pb[x]]) return true;
    return false;
  });
}

// What one cell shows on one of its lines: its nine dots and two colours.
struct CellLine {
  std::uint16_t dots;
  std::uint32_t fg, bg;
  friend bool operator==(const CellLine&, const CellLine&) = default;
};

class CellLook {
 public:
  explicit CellLook(const FrameInputs& in) : in_(in), dac_(dac_colours(in.dac)) {}
  CellLine at(int col, int row, int line) const {
    const std::uint8_t* cell =
        in_.memory.data() + static_cast<std::size_t>(row) * text_row_bytes + col * 2;
    const std::uint8_t ch = cell[0];
    const TextAttr attr = decode_attr(cell[1], in_.blink_enabled);
    std::uint16_t dots =
        (attr.blink && !in_.blink_phase_on) ? 0 : font8x16()[ch * cell_height + line];
    if (in_.cursor_phase_on && in_.cursor_visible && row == in_.cursor_row &&
        col == in_.cursor_column && line >= in_.cursor_start_line && line <= in_.cursor_end_line)
      dots = 0xFF;
    dots = static_cast<std::uint16_t>(dots << 1 | (ch >= 0xC0 && ch <= 0xDF ? dots & 1 : 0));
    return {dots, dac_[in_.attribute_palette[attr.fg]], dac_[in_.attribute_palette[attr.bg]]};
  }

 private:
  const FrameInputs& in_;
  std::array<std::uint32_t, 256> dac_;
};

std::optional<RowBand> changed_text_lines(const FrameInputs& a, const FrameInputs& b) {
  // A row whose cells, colours, cursor and blink phase are all the same
  // shows the same; the others are looked at line by line.
  const bool same_colours = a.dac == b.dac && a.attribute_palette == b.attribute_palette &&
                            a.blink_enabled == b.blink_enabled;
  const bool same_cursor =
      a.cursor_visible == b.cursor_visible && a.cursor_phase_on == b.cursor_phase_on &&
      a.cursor_column == b.cursor_column && a.cursor_row == b.cursor_row &&
      a.cursor_start_line == b.cursor_start_line && a.cursor_end_line == b.cursor_end_line;
  const bool same_blink = a.blink_phase_on == b.blink_phase_on;
  std::array<bool, text_rows> may_differ{};
  for (int row = 0; row < text_rows; ++row) {
    const std::size_t at = static_cast<std::size_t>(row) * text_row_bytes;
    bool differs = !same_colours ||
                   std::memcmp(a.memory.data() + at, b.memory.data() + at, text_row_bytes) != 0;
    if (!same_cursor) differs = differs || row == a.cursor_row || row == b.cursor_row;
    if (!same_blink && !differs)
      for (int col = 0; col < text_columns && !differs; ++col)
        differs = decode_attr(b.memory[at + col * 2 + 1], b.blink_enabled).blink;
    may_differ[static_cast<std::size_t>(row)] = differs;
  }
  const CellLook look_a(a), look_b(b);
  return band_of(picture_lines, [&](int s) {
    const int row = s / cell_height, line = s % cell_height;
    if (!may_differ[static_cast<std::size_t>(row)]) return false;
    for (int col = 0; col < text_columns; ++col)
      if (!(look_a.at(col, row, line) == look_b.at(col, row, line))) return true;
    return false;
  });
}

}  // namespace

std::optional<RowBand> changed_lines(const FrameInputs& before, const FrameInputs& now) {
  if (before.mode != now.mode) return RowBand{0, picture_lines};
  return now.mode == VideoMode::graphics320x200 ? changed_graphics_lines(before, now)
                                                : changed_text_lines(before, now);
}

RowBand rows_showing(RowBand lines, int height) {
  const Nearest line(picture_lines, height);
  int first = 0;
  while (first < height && line.at(first) < lines.first) ++first;
  int end = first;
  while (end < height && line.at(end) < lines.first + lines.count) ++end;
  return {first, end - first};
}

namespace {

void draw_scaled(const FrameInputs& inputs, const std::uint8_t* memory, RenderOptions options,
                 int width, int height, RowBand rows, std::uint32_t* out, std::size_t pitch_px) {
  if (width <= 0 || height <= 0) return;
  const Painter painter(inputs, memory, options);
  const int dots = painter.dots();
  const bool own = width == dots, doubled = width == 2 * dots;
  const int end = std::min(height, rows.first + rows.count);
  if (doubled && painter.graphics() && height == picture_lines) {
    // Mode 13h at its own size, the case every frame of the intro takes:
    // row y is scan line y, and two lines showing the same memory row are
    // painted in one pass.
    for (int y = std::max(0, rows.first); y < end;) {
      const int count = y + 1 < end && painter.key(y + 1) == painter.key(y) ? 2 : 1;
      std::uint32_t* const pair[2] = {out, out + pitch_px};
      painter.paint_doubled(y, pair, count);
      y += count;
      out += static_cast<std::size_t>(count) * pitch_px;
    }
    return;
  }
  thread_local std::vector<std::uint32_t> line;
  thread_local std::vector<int> column;
  line.resize(static_cast<std::size_t>(dots));
  if (!own && !doubled) {
    // Mode 13h's dots are two of the picture's each.
    const Nearest dot(painter.width(), width);
    column.resize(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x)
      column[static_cast<std::size_t>(x)] = dot.at(x) * dots / painter.width();
  }
  const Nearest line_at(picture_lines, height);
  const std::uint32_t* previous = nullptr;
  std::uint32_t previous_key = 0;
  for (int y = std::max(0, rows.first); y < end; ++y, out += pitch_px) {
    const int s = line_at.at(y);
    const std::uint32_t key = painter.key(s);
    if (previous && key == previous_key) {
      std::memcpy(out, previous, static_cast<std::size_t>(width) * sizeof *out);
      continue;
    }
    if (doubled && painter.graphics()) {
      // Mode 13h at its own width: a doubled line goes to both its rows in one pass.
      std::uint32_t* const pair[2] = {out, out + pitch_px};
      const int count = y + 1 < end && painter.key(line_at.at(y + 1)) == key ? 2 : 1;
      painter.paint_doubled(s, pair, count);
      if (count == 2) {
        ++y;
        out += pitch_px;
      }
    } else if (own) {
      painter.paint(s, out);
    } else {
      painter.paint(s, line.data());
      if (doubled) {
        for (int x = 0; x < dots; ++x)
          out[2 * x] = out[2 * x + 1] = line[static_cast<std::size_t>(x)];
      } else {
        for (int x = 0; x < width; ++x)
          out[x] = line[static_cast<std::size_t>(column[static_cast<std::size_t>(x)])];
      }
    }
    previous = out;
    previous_key = key;
  }
}

// Everything but the memory: what frame_inputs() takes from the VGA state
// besides the copy of its memory, which the text mode's blink test reads
// from `memory`.
void frame_state(const Vga& vga, std::uint64_t frame, const std::uint8_t* memory,
                 FrameInputs& out) {
  const bool text = vga.mode() != VideoMode::graphics320x200;
  out.mode = text ? VideoMode::text80x25 : VideoMode::graphics320x200;
  out.dac = vga.dac();
  if (!text) {
    out.attribute_palette = {};
    out.blink_enabled = out.cursor_visible = out.any_cell_blinks = false;
    out.cursor_column = out.cursor_row = out.cursor_start_line = out.cursor_end_line = 0;
    out.cursor_phase_on = out.blink_phase_on = true;
    out.start_address = vga.start_address();
    out.line_compare = vga.line_compare();
    return;
  }
  for (int i = 0; i < 16; ++i) out.attribute_palette[i] = vga.attribute_palette(i);
  out.blink_enabled = vga.blink_enabled();
  out.cursor_visible = vga.cursor_visible();
  out.cursor_column = vga.cursor_column();
  out.cursor_row = vga.cursor_row();
  out.cursor_start_line = vga.cursor_start_line();
  out.cursor_end_line = vga.cursor_end_line();
  out.cursor_phase_on = !out.cursor_visible || even_phase(frame, cursor_phase_frames);
  out.any_cell_blinks = false;
  if (out.blink_enabled)
    for (int i = 1; i < text_page_bytes && !out.any_cell_blinks; i += 2)
      out.any_cell_blinks = (memory[i] & 0x80) != 0;
  out.blink_phase_on = !out.any_cell_blinks || even_phase(frame, blink_phase_frames);
  out.start_address = out.line_compare = 0;
}

const std::uint8_t* shown_memory(const Vga& vga) {
  return vga.mode() == VideoMode::graphics320x200 ? vga.a000().data() : vga.b800().data();
}

}  // namespace

void render_scaled(const FrameInputs& inputs, RenderOptions options, int width, int height,
                   RowBand rows, std::uint32_t* out, std::size_t pitch_px) {
  draw_scaled(inputs, inputs.memory.data(), options, width, height, rows, out, pitch_px);
}

std::array<std::uint32_t, 256> dac_colours(const Palette& dac) {
  // widen6 of every 6-bit value, looked up: a palette is taken each frame.
  static constexpr std::array<std::uint32_t, 64> wide = [] {
    std::array<std::uint32_t, 64> w{};
    for (std::uint8_t v = 0; v < 64; ++v) w[v] = widen6(v);
    return w;
  }();
  std::array<std::uint32_t, 256> c;
  for (std::size_t i = 0; i < 256; ++i)
    c[i] = wide[dac[i * 3] & 63] << 16 | wide[dac[i * 3 + 1] & 63] << 8 | wide[dac[i * 3 + 2] & 63];
  return c;
}

void render_indices(const FrameInputs& in, std::vector<std::uint8_t>& out) {
  out.resize(static_cast<std::size_t>(index_width) * index_height);
  std::array<std::uint8_t, index_width> spare{};
  for (int s = 0; s < index_height; ++s) {
    std::uint8_t* px = &out[static_cast<std::size_t>(s) * index_width];
    const std::uint32_t offset = line_offset(in, s);
    if (s > 0 && offset == line_offset(in, s - 1)) {
      std::memcpy(px, px - index_width, index_width);
    } else {
      const std::uint8_t* src = line_indices(in.memory.data(), offset, spare.data());
      std::memcpy(px, src, index_width);
    }
  }
}

void frame_inputs(const Vga& vga, std::uint64_t frame, FrameInputs& out) {
  const std::uint8_t* memory = shown_memory(vga);
  out.memory.assign(memory, memory + (vga.mode() == VideoMode::graphics320x200
                                          ? Segment::size
                                          : static_cast<std::size_t>(text_page_bytes)));
  frame_state(vga, frame, memory, out);
}

FrameInputs frame_inputs(const Vga& vga, std::uint64_t frame) {
  FrameInputs in;
  frame_inputs(vga, frame, in);
  return in;
}

std::optional<std::uint64_t> next_change_frame(const FrameInputs& inputs, std::uint64_t frame) {
  // The blink phase moves on a multiple of the cursor's.
  if (inputs.cursor_visible) return next_phase(frame, cursor_phase_frames);
  if (inputs.any_cell_blinks) return next_phase(frame, blink_phase_frames);
  return std::nullopt;
}

namespace {

void draw(const FrameInputs& inputs, const std::uint8_t* memory, Frame& out,
          RenderOptions options) {
  const bool graphics = inputs.mode == VideoMode::graphics320x200;
  out.width = graphics ? 640 : text_columns * (options.eight_dot_cells ? 8 : 9);
  out.height = picture_lines;
  // Every dot is written: no need to clear the frame first.
  out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
  draw_scaled(inputs, memory, options, out.width, out.height, {0, out.height}, out.pixels.data(),
              static_cast<std::size_t>(out.width));
}

}  // namespace

void render(const FrameInputs& inputs, Frame& out, RenderOptions options) {
  draw(inputs, inputs.memory.data(), out, options);
}

void render(const Vga& vga, std::uint64_t frame, Frame& out, RenderOptions options) {
  // Drawn from the VGA's memory itself: no copy of it is needed.
  FrameInputs state;
  frame_state(vga, frame, shown_memory(vga), state);
  draw(state, shown_memory(vga), out, options);
}

Frame render(const Vga& vga, std::uint64_t frame, RenderOptions options) {
  Frame f;
  render(vga, frame, f, options);
  return f;
}

}  // namespace pc
