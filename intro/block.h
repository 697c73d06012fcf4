// The intro's content block: everything that makes one show differ from
// another, plus the player's work fields, at fixed offsets of the program
// image in three areas.
//
// On the PC the areas are three real-mode segments over one program image:
// the font area (base image offset 0x0770), the data area (0x10170) and the
// picture area (0x1EB90).  The player addresses every field as a 16-bit
// offset from its area's base, so every access wraps inside the segment.
// The font and data segments overlap: font offsets 0xFA00.. are the data
// area from offset 0 on, and data offsets 0xEA20.. are the picture area.
//
// A block file is a program image of this layout: file offset = image
// offset, from 0 to the end of the picture area, image::end bytes.  Bytes
// before the font area (the code) are ignored.  A file of any other size is
// not a block and is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/segment.h"

namespace intro {

namespace image {
inline constexpr std::size_t font_base = 0x0770;
inline constexpr std::size_t data_base = 0x10170;
inline constexpr std::size_t picture_base = 0x1EB90;
inline constexpr std::size_t picture_area_bytes = 64774;
inline constexpr std::size_t end = picture_base + picture_area_bytes;  // block file size
// Font segment offsets from here on are the data area.
inline constexpr std::uint16_t font_data_overlap = data_base - font_base;        // 0xFA00
inline constexpr std::uint16_t data_picture_overlap = picture_base - data_base;  // 0xEA20
}  // namespace image

// Field offsets inside the font area.
namespace font_at {
inline constexpr std::uint16_t font_sheet = 0x000B;  // 320 x 200 bytes
}

// Field offsets inside the picture area.
namespace picture_at {
inline constexpr std::uint16_t picture_palette = 0x0006;  // 768 bytes
inline constexpr std::uint16_t picture = 0x0306;          // 64000 bytes
}  // namespace picture_at

// Field offsets inside the data area.
namespace data_at {
inline constexpr std::uint16_t signature_text = 0x000F;  // 32 bytes
inline constexpr std::uint16_t scroll_index = 0x002F;    // s word
inline constexpr std::uint16_t reserved_0031 = 0x0031;   // word 0xFFFF
inline constexpr std::uint16_t scrolled_since_glyph = 0x0033;
inline constexpr std::uint16_t fade_current = 0x0034;  // 768
inline constexpr std::uint16_t fade_target = 0x0334;   // 768
inline constexpr std::uint16_t fade_out_steps = 0x0634;
inline constexpr std::uint16_t fade_in_steps = 0x0635;
inline constexpr std::uint16_t reserved_0636 = 0x0636;  // 3
inline constexpr std::uint16_t work_palette = 0x0637;   // 768
inline constexpr std::uint16_t dissolve_index = 0x0937;
inline constexpr std::uint16_t dissolve_clears = 0x0939;
inline constexpr std::uint16_t band_buffer = 0x093A;         // 32000
inline constexpr std::uint16_t reserved_863a = 0x863A;       // word 0xFFFE
inline constexpr std::uint16_t cycle_countdown = 0x863C;     // 20 words
inline constexpr std::uint16_t copy_work = 0x8664;           // 5 words
inline constexpr std::uint16_t slide_position = 0x866E;      // s word
inline constexpr std::uint16_t reserved_8670 = 0x8670;       // 312 bytes of 0x0C
inline constexpr std::uint16_t reserved_87a8 = 0x87A8;       // "CUT"
inline constexpr std::uint16_t closing_text = 0x87AB;        // 50
inline constexpr std::uint16_t dissolve_in_order = 0x87DD;   // 160
inline constexpr std::uint16_t dissolve_out_order = 0x887D;  // 160
inline constexpr std::uint16_t start_effect = 0x891D;
inline constexpr std::uint16_t entry_effect = 0x891E;
inline constexpr std::uint16_t exit_effect = 0x891F;
inline constexpr std::uint16_t slide_in_step = 0x8920;
inline constexpr std::uint16_t slide_out_step = 0x8922;
inline constexpr std::uint16_t cycle_last = 0x8924;  // s word
inline constexpr std::uint16_t cycle_first_colour = 0x8926;
inline constexpr std::uint16_t cycle_start = 0x894E;
inline constexpr std::uint16_t cycle_end = 0x8976;
inline constexpr std::uint16_t cycle_length = 0x899E;
inline constexpr std::uint16_t cycle_delay = 0x89C6;
inline constexpr std::uint16_t glyph_height = 0x89EE;
inline constexpr std::uint16_t glyph_width = 0x89F0;
inline constexpr std::uint16_t glyph_offsets = 0x89F2;  // 256 words
inline constexpr std::uint16_t scroll_speed = 0x8BF4;   // s word
inline constexpr std::uint16_t scroll_text = 0x8BF6;    // 4000
inline constexpr std::uint16_t end_screen_size = 0x9B96;
inline constexpr std::uint16_t end_screen = 0x9B98;      // 4000
inline constexpr std::uint16_t band_row_steps = 0xAB38;  // 50 words
inline constexpr std::uint16_t band_width = 0xAB9C;
inline constexpr std::uint16_t band_column_offsets = 0xAB9E;  // band_width words
inline constexpr std::uint16_t data_end = 0xEA20;
}  // namespace data_at

// Sizes and limits of the fields.
inline constexpr int sheet_width = 320;
inline constexpr int sheet_height = 200;
inline constexpr int sheet_bytes = sheet_width * sheet_height;
inline constexpr int picture_bytes = 64000;
inline constexpr int palette_bytes = 768;
inline constexpr int band_buffer_bytes = 32000;
inline constexpr int band_rows_max = 50;
inline constexpr int cycle_slots = 20;
inline constexpr int scroll_text_bytes = 4000;
inline constexpr int end_screen_bytes = 4000;
inline constexpr int closing_text_bytes = 50;
inline constexpr int order_bytes = 160;
inline constexpr int signature_bytes = 32;

// Scroll-text command bytes.
inline constexpr std::uint8_t SCROLL_RESTART = 0xE7;
inline constexpr std::uint8_t SCROLL_FASTER = 0xF2;
inline constexpr std::uint8_t SCROLL_SLOWER = 0xF3;
inline constexpr std::uint8_t CYCLE_BEGIN = 0xFA;
inline constexpr std::uint8_t CYCLE_RESTORE = 0xFB;
inline constexpr std::uint8_t CYCLE_DROP = 0xFC;
inline constexpr std::uint8_t COPY_COLOURS = 0xFD;

// Effect numbers.
namespace effect {
inline constexpr std::uint8_t none = 1;
inline constexpr std::uint8_t fade = 2;  // start: fade the start screen out
inline constexpr std::uint8_t show = 1;  // entry: at once
inline constexpr std::uint8_t fade_in = 2;
inline constexpr std::uint8_t dissolve = 3;
inline constexpr std::uint8_t slide = 4;
inline constexpr std::uint8_t fade_out = 2;
}  // namespace effect

// The three areas of one block, worked on in place.
struct Block {
  pc::Segment font;
  pc::Segment data;
  pc::Segment picture;

  // --- field access by offset (words little-endian, wrapping) ---
  std::uint16_t word(std::uint16_t data_offset) const { return data.word(data_offset); }
  std::int16_t sword(std::uint16_t data_offset) const {
    return static_cast<std::int16_t>(data.word(data_offset));
  }
  void set_word(std::uint16_t data_offset, std::uint16_t v) { data.set_word(data_offset, v); }
  std::uint8_t byte(std::uint16_t data_offset) const { return data[data_offset]; }
  void set_byte(std::uint16_t data_offset, std::uint8_t v) { data[data_offset] = v; }

  // A byte of the font segment as the program image holds it: past the end
  // of the sheet the segment is the data area, read live.
  std::uint8_t font_byte(std::uint16_t font_offset) const {
    return font_offset >= font_at::font_sheet + sheet_bytes
               ? data[static_cast<std::uint16_t>(font_offset - image::font_data_overlap)]
               : font[font_offset];
  }
  // Pixel (x, y) of the font sheet (no wrapping needed for 0..319, 0..199).
  std::uint8_t& sheet(int x, int y) {
    return font[static_cast<std::uint16_t>(font_at::font_sheet + y * sheet_width + x)];
  }
  std::uint8_t& pixel(int x, int y) {
    return picture[static_cast<std::uint16_t>(picture_at::picture + y * 320 + x)];
  }
  std::uint8_t& palette(int byte_index) {
    return picture[static_cast<std::uint16_t>(picture_at::picture_palette + byte_index)];
  }
};

// A block from the bytes of a program image (file offset = image offset).
// Each segment is filled with the whole 64 KiB window of the image it
// covers, so the overlapping parts agree.
void load_image(Block& block, const std::uint8_t* bytes, std::size_t size);
// The program image of a block, image::end bytes long (code area zero): the
// font area up to the end of the sheet, the data area from offset 0x000B to
// 0xEA1F, then the picture area.
std::vector<std::uint8_t> save_image(const Block& block);

// Brings the overlapping parts of the windows in step after a tool has
// written fields (the font area and picture area win).
void sync_windows(Block& block);

// Reads a block file; false with a reason when it cannot be read or is not a
// block ("PATH: not a content block (N bytes; a block file is M bytes)").
bool read_block_file(const std::filesystem::path& path, Block& block, std::string* error);
bool write_block_file(const std::filesystem::path& path, const Block& block, std::string* error);

// A block holding the carried parameter values and work-field initial values,
// with empty content (black picture and palette, blank sheet, a scroll text
// of one space and SCROLL_RESTART, blank end screen).
void init_carried(Block& block);

// The block built into the program (the default show).
const Block& default_block();

}  // namespace intro
