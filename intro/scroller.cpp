// The scroller: a band of bitmap text moving right to left through two
// offset tables onto the 320 x 200 screen, driven by the command bytes of
// the scroll text, and the colour-cycle slots that turn palette ranges.
//
// Hardware used: video memory at A000 (one byte a pixel; offsets wrap at
// 64 KiB), the retrace wait, and the DAC through its ports: write the first
// colour to 0x3C8, then red, green, blue of each colour in turn to 0x3C9.
//
// Out-of-range content, each with a defined effect:
// - glyph_height above 50 counts as 50, glyph_width 0 as 1 and above 255 as
//   255; when (band_width + glyph_width) x glyph_height exceeds the band
//   buffer's 32000 bytes, band_width counts as the most that fits;
// - scroll_speed below 0 moves the band as speed 0;
// - a read past the 4000 bytes of scroll_text (no SCROLL_RESTART) goes on at
//   index 0; a frame that reads 16000 bytes without meeting a glyph byte
//   stops reading, draws no glyph and moves the band;
// - CYCLE_BEGIN with 20 slots active, or with an end colour not above its
//   first colour, takes its operands and starts nothing; CYCLE_RESTORE and
//   CYCLE_DROP with no active slot do nothing; cycle_last outside -1..19
//   counts as the nearest of them; a slot whose stored range is not inside
//   the palette is neither turned nor loaded;
// - COPY_COLOURS with the source end not above the source first copies
//   nothing; one that would run past colour 255 stops at colour 255.
#include <algorithm>

#include "intro/player.h"
#include "pc/machine.h"

namespace intro {

namespace {

constexpr int read_limit_per_frame = 4 * scroll_text_bytes;

std::uint16_t at(std::uint16_t base, int add) {
  return static_cast<std::uint16_t>(base + add);
}

}  // namespace

BandShape Player::band() const {
  BandShape s;
  s.rows = std::min<int>(b_.word(data_at::glyph_height), band_rows_max);
  s.glyph_width = std::clamp<int>(b_.word(data_at::glyph_width), 1, 255);
  s.width = b_.word(data_at::band_width);
  if (s.rows > 0 && (s.width + s.glyph_width) * s.rows > band_buffer_bytes) {
    s.width = band_buffer_bytes / s.rows - s.glyph_width;  // >= 640 - 255
  }
  s.stride = s.width + s.glyph_width;
  return s;
}

int Player::active_last_slot() const {
  return std::clamp<int>(b_.sword(data_at::cycle_last), -1, cycle_slots - 1);
}

void Player::scroller_frame() {
  BandShape shape = band();
  int speed = std::max<int>(0, b_.sword(data_at::scroll_speed));
  bool due = speed == 0 || b_.byte(data_at::scrolled_since_glyph) >=
                               static_cast<std::uint8_t>(shape.glyph_width - 1);
  if (due) {
    std::uint8_t glyph = 0;
    if (read_text(glyph)) draw_glyph(glyph, shape);
  }
  move_band(shape);
  m_.wait_retrace();
  put_band(shape);
  load_cycle_ranges();
}

std::uint8_t Player::next_text_byte() {
  int index = b_.sword(data_at::scroll_index) + 1;
  if (index < 0 || index >= scroll_text_bytes) index = 0;
  b_.set_word(data_at::scroll_index, static_cast<std::uint16_t>(index));
  return b_.byte(at(data_at::scroll_text, index));
}

bool Player::read_text(std::uint8_t& glyph) {
  for (int reads = 0; reads < read_limit_per_frame; ++reads) {
    std::uint8_t byte = next_text_byte();
    switch (byte) {
      case SCROLL_RESTART:
        b_.set_word(data_at::scroll_index, 0xFFFF);
        break;
      case SCROLL_SLOWER:
        b_.set_word(data_at::scroll_speed,
                    static_cast<std::uint16_t>(b_.word(data_at::scroll_speed) - 1));
        break;
      case SCROLL_FASTER:
        b_.set_word(data_at::scroll_speed,
                    static_cast<std::uint16_t>(b_.word(data_at::scroll_speed) + 1));
        break;
      case CYCLE_BEGIN:
        cycle_begin();
        break;
      case CYCLE_RESTORE:
        end_slot(true);
        break;
      case CYCLE_DROP:
        end_slot(false);
        break;
      case COPY_COLOURS:
        copy_colours();
        break;
      default:
        glyph = byte;
        return true;
    }
  }
  return false;
}

void Player::cycle_begin() {
  std::uint8_t first = next_text_byte();
  std::uint8_t end = next_text_byte();
  std::uint8_t delay = next_text_byte();
  int last = active_last_slot();
  if (last >= cycle_slots - 1 || end <= first) return;
  int k = last + 1;
  b_.set_word(data_at::cycle_last, static_cast<std::uint16_t>(k));
  b_.set_word(at(data_at::cycle_first_colour, 2 * k), first);
  b_.set_word(at(data_at::cycle_start, 2 * k), static_cast<std::uint16_t>(3 * first));
  b_.set_word(at(data_at::cycle_end, 2 * k), static_cast<std::uint16_t>(3 * end));
  b_.set_word(at(data_at::cycle_length, 2 * k), static_cast<std::uint16_t>(3 * end - 3 * first));
  b_.set_word(at(data_at::cycle_delay, 2 * k), delay);
  b_.set_word(at(data_at::cycle_countdown, 2 * k), 0);
}

void Player::end_slot(bool restore) {
  int k = active_last_slot();
  if (k < 0) return;
  if (restore && slot_valid(k)) {
    std::uint16_t start = b_.word(at(data_at::cycle_start, 2 * k));
    int length = b_.word(at(data_at::cycle_length, 2 * k));
    for (int i = 0; i < length; ++i) {
      b_.set_byte(at(data_at::work_palette, start + i), b_.palette(start + i));
    }
    dac_load(b_.word(at(data_at::cycle_first_colour, 2 * k)), at(data_at::work_palette, start),
             length);
  }
  b_.set_word(data_at::cycle_last, static_cast<std::uint16_t>(k - 1));
}

void Player::copy_colours() {
  int first = next_text_byte();
  int end = next_text_byte();
  int dest = next_text_byte();
  int count = 3 * end - 3 * first;
  b_.set_word(at(data_at::copy_work, 0), static_cast<std::uint16_t>(3 * first));
  b_.set_word(at(data_at::copy_work, 2), static_cast<std::uint16_t>(3 * end));
  b_.set_word(at(data_at::copy_work, 4), static_cast<std::uint16_t>(3 * dest));
  b_.set_word(at(data_at::copy_work, 6), static_cast<std::uint16_t>(count));
  b_.set_word(at(data_at::copy_work, 8), static_cast<std::uint16_t>(dest));
  count = std::clamp(count, 0, palette_bytes - 3 * dest);
  for (int i = 0; i < count; ++i) {
    b_.set_byte(at(data_at::work_palette, 3 * dest + i), b_.palette(3 * first + i));
  }
  dac_load(dest, at(data_at::work_palette, 3 * dest), count);
}

void Player::dac_load(int first_colour, std::uint16_t work_offset, int count) {
  if (count <= 0) return;
  m_.out8(0x3C8, static_cast<std::uint8_t>(first_colour));
  for (int i = 0; i < count; ++i) m_.out8(0x3C9, b_.byte(at(work_offset, i)));
}

void Player::draw_glyph(std::uint8_t glyph, const BandShape& s) {
  b_.set_byte(data_at::scrolled_since_glyph, 0);
  std::uint16_t o = b_.word(at(data_at::glyph_offsets, 2 * glyph));
  for (int r = 0; r < s.rows; ++r) {
    for (int i = 0; i < s.glyph_width; ++i) {
      std::uint8_t v =
          b_.font_byte(static_cast<std::uint16_t>(font_at::font_sheet + o + r * sheet_width + i));
      b_.set_byte(at(data_at::band_buffer, r * s.stride + s.width + i), v);
    }
  }
}

void Player::move_band(const BandShape& s) {
  int speed = std::max<int>(0, b_.sword(data_at::scroll_speed));
  int total = s.stride * s.rows;
  // One flat run in ascending order: each row's tail takes the head of the
  // row below.
  std::uint8_t* band = b_.data.data() + data_at::band_buffer;
  for (int i = 0; i + speed < total; ++i) band[i] = band[i + speed];
  b_.set_byte(data_at::scrolled_since_glyph,
              static_cast<std::uint8_t>(b_.byte(data_at::scrolled_since_glyph) + (speed & 0xFF)));
}

void Player::put_band(const BandShape& s) {
  pc::Segment& screen = m_.vga().a000();
  std::uint16_t row_offset = 0;
  for (int r = 0; r < s.rows; ++r) {
    row_offset =
        static_cast<std::uint16_t>(row_offset + b_.word(at(data_at::band_row_steps, 2 * r)));
    for (int x = 0; x < s.width; ++x) {
      std::uint16_t column = b_.word(at(data_at::band_column_offsets, 2 * x));
      screen[static_cast<std::uint16_t>(row_offset + column)] =
          b_.byte(at(data_at::band_buffer, r * s.stride + x));
    }
  }
}

bool Player::slot_valid(int k) const {
  int start = b_.word(at(data_at::cycle_start, 2 * k));
  int end = b_.word(at(data_at::cycle_end, 2 * k));
  int length = b_.word(at(data_at::cycle_length, 2 * k));
  return length >= 3 && start + length == end && end <= palette_bytes;
}

void Player::load_cycle_ranges() {
  int last = active_last_slot();
  for (int k = 0; k <= last; ++k) {
    if (!slot_valid(k)) continue;
    dac_load(b_.word(at(data_at::cycle_first_colour, 2 * k)),
             at(data_at::work_palette, b_.word(at(data_at::cycle_start, 2 * k))),
             b_.word(at(data_at::cycle_length, 2 * k)));
  }
}

void Player::cycle_palettes() {
  int last = active_last_slot();
  for (int k = 0; k <= last; ++k) {
    std::uint16_t delay = b_.word(at(data_at::cycle_delay, 2 * k));
    std::uint16_t countdown = b_.word(at(data_at::cycle_countdown, 2 * k));
    if (delay != 0 && countdown != 0) {
      b_.set_word(at(data_at::cycle_countdown, 2 * k), static_cast<std::uint16_t>(countdown - 1));
      continue;
    }
    b_.set_word(at(data_at::cycle_countdown, 2 * k), delay);
    if (!slot_valid(k)) continue;
    int start = b_.word(at(data_at::cycle_start, 2 * k));
    int length = b_.word(at(data_at::cycle_length, 2 * k));
    std::uint8_t* work = b_.data.data() + data_at::work_palette;
    std::uint8_t kept[3] = {work[start], work[start + 1], work[start + 2]};
    for (int i = start + 3; i < start + length; ++i) work[i - 3] = work[i];
    std::copy(kept, kept + 3, work + start + length - 3);
  }
}

}  // namespace intro
