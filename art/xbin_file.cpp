// .XB (XBin): a binary text image that carries its own look.
//   "XBIN" 0x1A, width (u16), height (u16), font height (u8), flags (u8):
//   bit 0 a palette follows, bit 1 a font follows, bit 2 the image is
//   compressed, bit 3 non-blink (bit 7 of an attribute is a bright
//   background), bit 4 a 512-character font.
//   Palette: 16 x (red, green, blue), 6 bits each, the colours of attributes 0-15.
//   Font: 256 glyphs x font height bytes, bit 7 leftmost.
//   Image: character and attribute per cell, row by row; compressed, it is a
//   sequence of runs, each a byte (type << 6 | count - 1) and then
//     type 0  count cells of character and attribute
//     type 1  one character, then count attributes
//     type 2  one attribute, then count characters
//     type 3  one character and one attribute for count cells.
// We write the palette the VGA gives text attributes after a mode 3 set, the
// VGA's font and a compressed image (runs never cross a row).
#include <algorithm>
#include <cstring>

#include "art/error.h"
#include "art/formats.h"
#include "art/vga_look.h"

namespace artfmt {
namespace {

constexpr int columns = pc::text_columns;
constexpr int rows = pc::text_rows;
constexpr std::size_t header_size = 11;
constexpr int font_height = 16;
constexpr std::uint8_t flag_palette = 1, flag_font = 2, flag_compress = 4, flag_non_blink = 8,
                       flag_512 = 16;

void put_u16(std::string& s, int v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}

// One row as runs.
void compress_row(const std::uint8_t* cells, std::string& out) {
  const auto ch = [&](int i) { return cells[i * 2]; };
  const auto at = [&](int i) { return cells[i * 2 + 1]; };
  const auto run = [&](int i, auto same) {
    int n = 1;
    while (i + n < columns && n < 64 && same(i, i + n)) ++n;
    return n;
  };
  const auto same_cell = [&](int a, int b) { return ch(a) == ch(b) && at(a) == at(b); };
  const auto same_char = [&](int a, int b) { return ch(a) == ch(b); };
  const auto same_attr = [&](int a, int b) { return at(a) == at(b); };
  const auto worth_a_run = [&](int i) {
    return run(i, same_cell) >= 2 || run(i, same_char) >= 3 || run(i, same_attr) >= 3;
  };
  int i = 0;
  while (i < columns) {
    if (int n = run(i, same_cell); n >= 2) {
      out += static_cast<char>(0xC0 | (n - 1));
      out += static_cast<char>(ch(i));
      out += static_cast<char>(at(i));
      i += n;
    } else if (int n = run(i, same_char); n >= 3) {
      out += static_cast<char>(0x40 | (n - 1));
      out += static_cast<char>(ch(i));
      for (int k = 0; k < n; ++k) out += static_cast<char>(at(i + k));
      i += n;
    } else if (int n = run(i, same_attr); n >= 3) {
      out += static_cast<char>(0x80 | (n - 1));
      out += static_cast<char>(at(i));
      for (int k = 0; k < n; ++k) out += static_cast<char>(ch(i + k));
      i += n;
    } else {
      int len = 1;
      while (i + len < columns && len < 64 && !worth_a_run(i + len)) ++len;
      out += static_cast<char>(len - 1);
      for (int k = 0; k < len; ++k) {
        out += static_cast<char>(ch(i + k));
        out += static_cast<char>(at(i + k));
      }
      i += len;
    }
  }
}

}  // namespace

std::string write_xbin(const pc::TextScreen& cells, const ScreenInfo& info, const std::string& date,
                       XbinOptions options) {
  std::string out = "XBIN\x1A";
  put_u16(out, columns);
  put_u16(out, rows);
  out += static_cast<char>(font_height);
  out += static_cast<char>(flag_palette | flag_font | (options.compress ? flag_compress : 0));
  out += vga_text_palette();
  out += vga_font();
  if (options.compress) {
    for (int r = 0; r < rows; ++r) compress_row(cells.data() + r * pc::text_row_bytes, out);
  } else {
    out.append(cells.begin(), cells.end());
  }
  Sauce s = sauce_for(info, date);
  s.flags = 0;  // not a field of XBin's record
  s.file_size = static_cast<std::uint32_t>(out.size());
  s.data_type = sauce::xbin;
  s.file_type = 0;
  return out + sauce_trailer(s);
}

ArtFile read_xbin(std::string_view bytes, const std::string& file, RowRange rows_chosen) {
  const SauceSplit split = split_sauce(bytes);
  ArtFile out;
  if (split.sauce) {
    out.info = info_from(*split.sauce);
    // The flags describe character and binary text only; an XBin's own
    // header says how it is shown.
    out.info.letter_spacing = ScreenInfo{}.letter_spacing;
    out.info.aspect = ScreenInfo::Aspect::unset;
  }
  const std::string_view data = bytes.substr(0, split.sauce ? split.data_size : bytes.size());
  const auto truncated = [&](std::size_t at, const char* part) {
    return ArtError(file, std::string("truncated: the file ends in the ") + part + " (byte " +
                              std::to_string(at) + ")");
  };
  if (data.size() < header_size) throw truncated(data.size(), "header");
  if (data.substr(0, 5) != std::string_view("XBIN\x1A", 5))
    throw ArtError(file, "not an XBin file (no \"XBIN\" header)");
  const auto u8 = [&](std::size_t at) { return static_cast<std::uint8_t>(data[at]); };
  const int width = u8(5) | u8(6) << 8;
  const int height = u8(7) | u8(8) << 8;
  const int fheight = u8(9);
  const std::uint8_t flags = u8(10);
  if (width != columns || height < rows || height > max_piece_rows)
    throw ArtError(file, "the art is " + std::to_string(width) + " x " + std::to_string(height) +
                             " cells; a screen is 80 x 25" +
                             (width == columns && height > rows
                                  ? " (of a longer piece, at most " +
                                        std::to_string(max_piece_rows) + " rows are read)"
                                  : std::string()));
  std::size_t pos = header_size;
  if (flags & flag_palette) {
    if (data.size() < pos + 48) throw truncated(data.size(), "palette");
    if (data.substr(pos, 48) != vga_text_palette())
      out.warnings.push_back(file +
                             ": the palette differs from the VGA's text colours; the screen keeps "
                             "only the attribute numbers");
    pos += 48;
  }
  if (flags & flag_font) {
    const std::size_t font_bytes =
        static_cast<std::size_t>(fheight) * ((flags & flag_512) ? 512 : 256);
    if (data.size() < pos + font_bytes) throw truncated(data.size(), "font");
    if (fheight != font_height || (flags & flag_512) || data.substr(pos, font_bytes) != vga_font())
      out.warnings.push_back(file +
                             ": the font differs from the VGA's; the programs show the VGA font");
    pos += font_bytes;
  }
  const std::size_t cell_count = static_cast<std::size_t>(columns) * height;
  std::vector<std::uint8_t> cells(cell_count * 2);
  const auto finish = [&] {
    Piece piece;
    piece.assign(cells.data(), height);
    out.cells = screen_of(piece, rows_chosen, file);
    if (flags & flag_non_blink) warn_ice_colours(out.cells, file, out.warnings);
    return out;
  };
  if (!(flags & flag_compress)) {
    if (data.size() - pos < cells.size()) throw truncated(data.size(), "image");
    std::memcpy(cells.data(), data.data() + pos, cells.size());
    return finish();
  }
  std::size_t cell = 0;
  const auto need = [&](std::size_t n) {
    if (data.size() - pos < n) throw truncated(data.size(), "image");
  };
  while (cell < cell_count) {
    need(1);
    const std::uint8_t head = u8(pos++);
    const int type = head >> 6;
    const std::size_t n = (head & 63) + 1u;
    if (cell + n > cell_count)
      throw ArtError(file, "a run at byte " + std::to_string(pos - 1) + " goes past the last cell");
    std::uint8_t* c = cells.data() + cell * 2;
    switch (type) {
      case 0:
        need(2 * static_cast<std::size_t>(n));
        std::memcpy(c, data.data() + pos, 2 * static_cast<std::size_t>(n));
        pos += 2 * n;
        break;
      case 1:
        need(1 + static_cast<std::size_t>(n));
        for (std::size_t k = 0; k < n; ++k) c[k * 2] = u8(pos), c[k * 2 + 1] = u8(pos + 1 + k);
        pos += 1 + n;
        break;
      case 2:
        need(1 + static_cast<std::size_t>(n));
        for (std::size_t k = 0; k < n; ++k) c[k * 2 + 1] = u8(pos), c[k * 2] = u8(pos + 1 + k);
        pos += 1 + n;
        break;
      default:
        need(2);
        for (std::size_t k = 0; k < n; ++k) c[k * 2] = u8(pos), c[k * 2 + 1] = u8(pos + 1);
        pos += 2;
        break;
    }
    cell += n;
  }
  return finish();
}

}  // namespace artfmt
