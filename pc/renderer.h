// What the monitor shows: a pure function of the VGA state and a display
// frame number (70 frames a second), used by every host, the PNG snapshots
// and the tests.
//
// Text mode: 720 x 400, 9-dot by 16-line cells from the 8 x 16 ROM-style font;
// the ninth dot is blank except for characters 0xC0..0xDF, which repeat their
// eighth dot.  The cursor blinks every 8 frames, blinking characters every
// 16 (their off phase shows the background).  Mode 13h: 400 scan lines, each
// pixel row twice, with the start address and the line compare split
// applied; 320 pixels doubled to 640.  6-bit DAC values widen to 8 bits as
// (v * 255 + 31) / 63.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "pc/vga.h"

namespace pc {

struct Frame {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, row by row
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

struct RenderOptions {
  bool eight_dot_cells = false;  // 640 x 400 text mode instead of 720 x 400
  // Each dot as its DAC index (0..255) in place of its colour, for a host
  // that looks the colours up itself (a GPU's palette texture).
  bool dac_indices = false;
};

// The size of a text-mode frame: 80 cells of 9 dots (8 with eight-dot
// cells) by 25 cells of 16 lines.
constexpr int text_frame_width(RenderOptions options) {
  return options.eight_dot_cells ? 640 : 720;
}
inline constexpr int text_frame_height = 400;

// Everything a frame's picture depends on, taken from the VGA state and the
// display frame number.  The renderer draws from this alone, so equal inputs
// give equal pictures: a host that has shown the picture of some inputs need
// not draw again until they change.  What a mode does not show is left at
// its default, and a blink phase counts only while something blinks.
struct FrameInputs {
  VideoMode mode = VideoMode::text80x25;
  std::vector<std::uint8_t> memory;  // text: the 4000-byte page; mode 13h: the A000 window
  Palette dac{};
  // Text mode.
  std::array<std::uint8_t, 16> attribute_palette{};
  bool blink_enabled = false;
  bool cursor_visible = false;
  int cursor_column = 0, cursor_row = 0, cursor_start_line = 0, cursor_end_line = 0;
  bool cursor_phase_on = true;  // the cursor's blink (every 8 frames); true while it is hidden
  bool any_cell_blinks = false;
  bool blink_phase_on = true;  // blinking characters' phase (every 16 frames); true if none blinks
  // Mode 13h.
  std::uint16_t start_address = 0, line_compare = 0;
  friend bool operator==(const FrameInputs&, const FrameInputs&) = default;
};

// `out` keeps its buffer from one frame to the next.
void frame_inputs(const Vga& vga, std::uint64_t frame, FrameInputs& out);
FrameInputs frame_inputs(const Vga& vga, std::uint64_t frame);
// The first display frame after `frame` at which the picture of these inputs
// changes by itself (a blink phase moves), or nullopt when it stays.
std::optional<std::uint64_t> next_change_frame(const FrameInputs& inputs, std::uint64_t frame);

void render(const FrameInputs& inputs, Frame& out, RenderOptions options = {});
void render(const Vga& vga, std::uint64_t frame, Frame& out, RenderOptions options = {});
Frame render(const Vga& vga, std::uint64_t frame, RenderOptions options = {});

// Mode 13h as the DAC indices the monitor shows, one byte a dot: 320 dots
// by the 400 scan lines (each pixel row twice, the split applied).  The
// picture render() draws is these through the DAC, each dot doubled.
inline constexpr int index_width = 320, index_height = 400;
void render_indices(const FrameInputs& inputs, std::vector<std::uint8_t>& out);

// A band of a picture's rows: `count` of them from `first`.
struct RowBand {
  int first = 0;
  int count = 0;
  friend bool operator==(const RowBand&, const RowBand&) = default;
};

// The scan lines (of the 400) whose dots may differ between the pictures of
// two inputs, from the first to the last: every line when the modes differ,
// nullopt when the pictures are the same.  Found from the inputs (the cells,
// the memory rows the lines show, the colours they use), not the pictures.
std::optional<RowBand> changed_lines(const FrameInputs& before, const FrameInputs& now);

// The picture scaled to `width` x `height`, each dot the one of the 720
// (640) x 400 picture under its middle (in 16.16 fixed point: the step is
// (720 << 16) / width, dot x's source (step / 2 + x * step) >> 16, as a
// scaling blitter picks them; each of the 320 dots of mode 13h counts as
// two).  Draws the picture's
// rows `rows` into `out`, which holds picture row rows.first, the next ones
// `pitch_px` pixels apart.  render() is this at the picture's own size.
void render_scaled(const FrameInputs& inputs, RenderOptions options, int width, int height,
                   RowBand rows, std::uint32_t* out, std::size_t pitch_px);
// The rows of a picture `height` rows high that show any of the scan lines
// `lines` (count 0 when a picture scaled down skips them all).
RowBand rows_showing(RowBand lines, int height);

// The font: 256 glyphs of 16 rows, one byte a row, bit 7 leftmost.
const std::uint8_t* font8x16();

constexpr std::uint8_t widen6(std::uint8_t v) {
  return static_cast<std::uint8_t>((v * 255 + 31) / 63);
}

// DAC entry `entry` as the monitor shows it (0xRRGGBB), of its 6-bit values;
// and all 256 entries.
inline std::uint32_t dac_colour(const Palette& dac, int entry) {
  const std::uint8_t* c = &dac[static_cast<std::size_t>(entry) * 3];
  return static_cast<std::uint32_t>(widen6(c[0] & 63)) << 16 |
         static_cast<std::uint32_t>(widen6(c[1] & 63)) << 8 | widen6(c[2] & 63);
}
std::array<std::uint32_t, 256> dac_colours(const Palette& dac);

}  // namespace pc
