/*
 * Turns a content block between its flat file image of image::end bytes and the three segment
 * windows (font, data, picture) the rest of the program works on. Loading cuts each window out of
 * the image at its own base; saving takes one fixed range from each window and leaves the rest of
 * the image zero. Where the windows reach the same image bytes they hold separate copies, so a
 * save followed by a load brings them back into agreement. Reading and writing files go through
 * the same two conversions, as does the building of a default block.
 */
#include "intro/block.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>

#include "pc/dir_files.h"
#include "pc/input_file.h"
#include "platform/c_file.h"
#include "platform/utf8.h"

namespace intro {

namespace {

// Whatever the image does not reach stays zero, so nothing of an earlier block survives a load.
// The early return also keeps the unsigned size - base from wrapping round.
void fill_window(pc::Segment& seg, const std::uint8_t* bytes, std::size_t size, std::size_t base) {
  seg.fill(0);
  if (base >= size) return;
  std::size_t n = std::min<std::size_t>(pc::Segment::size, size - base);
  std::memcpy(seg.data(), bytes + base, n);
}

}  // namespace

void load_image(Block& block, const std::uint8_t* bytes, std::size_t size) {
  // Only the block's bytes count: the stack area and anything after it are
  // not part of a block file.
  size = std::min(size, image::end);
  fill_window(block.font, bytes, size, image::font_base);
  fill_window(block.data, bytes, size, image::data_base);
  fill_window(block.picture, bytes, size, image::picture_base);
}

// Each window counts only for its own range: a change made outside it is dropped here. Where
// ranges meet, the later copy wins, in the order font, data, picture.
std::vector<std::uint8_t> save_image(const Block& block) {
  std::vector<std::uint8_t> out(image::end, 0);
  constexpr std::size_t sheet_end = font_at::font_sheet + sheet_bytes;  // font offset 0xFA0B
  std::memcpy(out.data() + image::font_base, block.font.data(), sheet_end);
  // The window's first 11 bytes are not taken from it; the same offset on both sides keeps the
  // rest in place.
  std::memcpy(out.data() + image::data_base + 0x000B, block.data.data() + 0x000B,
              data_at::data_end - 0x000B);
  std::memcpy(out.data() + image::picture_base, block.picture.data(), image::picture_area_bytes);
  return out;
}

// Call after changing a window: the copy inside the saved range replaces those in the other
// windows, and bytes in no saved range become zero everywhere.
void sync_windows(Block& block) {
  std::vector<std::uint8_t> img = save_image(block);
  load_image(block, img.data(), img.size());
}

// On failure the block is left as it was, since it is filled only after the last check.
bool read_block_file(const std::filesystem::path& path, Block& block, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = platform::utf8_of(path) + ": " + why;
    return false;
  };
  const auto not_a_block = [&](std::uintmax_t size) {
    return fail("not a content block (" + std::to_string(size) + " bytes; a block file is " +
                std::to_string(image::end) + " bytes)");
  };
  // Checked before opening: a FIFO or device would be waited on or read for ever.
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec) return fail("cannot open the block file: " + ec.message());
  if (!std::filesystem::is_regular_file(status)) return fail("not a content block (not a file)");
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return fail("cannot open the block file: " + ec.message());
  if (size != image::end) return not_a_block(size);
  std::string bytes, why;
  bool open_failed = false;
  if (!pc::read_input_file(path, image::end, bytes, &why, &open_failed)) {
    return fail(std::string(open_failed ? "cannot open" : "cannot read") +
                " the block file: " + why);
  }
  // The size was checked before the read, and the file may have been cut short in between.
  if (bytes.size() != image::end) return fail("the block file changed while it was read");
  load_image(block, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  return true;
}

// An empty string from the writer means success; the error is set only on failure.
bool write_block_file(const std::filesystem::path& path, const Block& block, std::string* error) {
  const std::vector<std::uint8_t> bytes = save_image(block);
  const std::string why = pc::write_new_file(path, bytes.data(), bytes.size());
  if (!why.empty() && error) *error = why;
  return why.empty();
}

void init_carried(Block& block) {
  block.font.fill(0);
  block.data.fill(0);
  block.picture.fill(0);
  Block& b = block;
  const char* sig = "INTRO CONTENT BLOCK";
  // Once the text runs out, the pointer stays on its terminator and the rest is padded with
  // spaces.
  for (int i = 0; i < signature_bytes; ++i) {
    b.set_byte(data_at::signature_text + i, static_cast<std::uint8_t>(*sig ? *sig++ : ' '));
  }
  b.set_word(data_at::scroll_index, 0xFFFF);
  b.set_word(data_at::reserved_0031, 0xFFFF);
  b.set_byte(data_at::scrolled_since_glyph, 0);
  b.set_byte(data_at::fade_out_steps, 64);
  b.set_byte(data_at::fade_in_steps, 64);
  b.set_byte(data_at::reserved_0636, 3);
  b.set_word(data_at::reserved_863a, 0xFFFE);
  b.set_word(data_at::slide_position, 400);
  for (int i = 0; i < 312; ++i) b.set_byte(data_at::reserved_8670 + i, 0x0C);
  b.set_byte(data_at::reserved_87a8 + 0, 'C');
  b.set_byte(data_at::reserved_87a8 + 1, 'U');
  b.set_byte(data_at::reserved_87a8 + 2, 'T');
  // 23 pairs fill bytes 0 to 45, and the '$' bytes follow at 46 to 49.
  for (int i = 0; i < 23; ++i) {
    b.set_byte(data_at::closing_text + 2 * i, 10);
    b.set_byte(data_at::closing_text + 2 * i + 1, 13);
  }
  for (int i = 46; i < 50; ++i) b.set_byte(data_at::closing_text + i, '$');
  b.set_byte(data_at::start_effect, effect::none);
  b.set_byte(data_at::entry_effect, effect::fade_in);
  b.set_byte(data_at::exit_effect, effect::fade_out);
  b.set_word(data_at::slide_in_step, 2);
  b.set_word(data_at::slide_out_step, 1);
  b.set_word(data_at::cycle_last, 0xFFFF);
  b.set_word(data_at::glyph_height, 10);
  b.set_word(data_at::glyph_width, 9);
  b.set_word(data_at::scroll_speed, 1);
  b.set_byte(data_at::scroll_text, ' ');
  b.set_byte(data_at::scroll_text + 1, SCROLL_RESTART);
  b.set_word(data_at::end_screen_size, end_screen_bytes);
  for (int i = 0; i < end_screen_bytes; i += 2) {
    b.set_byte(data_at::end_screen + i, ' ');
    b.set_byte(data_at::end_screen + i + 1, 0x0F);
  }
  b.set_word(data_at::band_row_steps, 0);
  for (int r = 1; r < band_rows_max; ++r) b.set_word(data_at::band_row_steps + 2 * r, 320);
  b.set_word(data_at::band_width, 304);
  // 60480 is 189 * 320, so the entries run from 60480 to 60783 and still fit a 16-bit word.
  for (int x = 0; x < 304; ++x) b.set_word(data_at::band_column_offsets + 2 * x, 60480 + x);
  sync_windows(block);
}

}  // namespace intro
