#include "hosts/terminal/pixel_image.h"

#include <zlib.h>

#include <algorithm>

#include "pc/renderer.h"

namespace hosts::terminal {

PictureSize fit_picture(int area_w, int area_h) {
  int w = std::min(area_w, area_h * 4 / 3);
  if (w >= 320) w -= w % 320;
  w = std::max(w, 4);
  return {w, w * 3 / 4};
}

void scale_indices(const std::vector<std::uint8_t>& dots, int width, int height,
                   std::vector<std::uint8_t>& out) {
  out.resize(static_cast<std::size_t>(width) * height);
  std::vector<int> column(static_cast<std::size_t>(width));
  for (int x = 0; x < width; ++x) column[static_cast<std::size_t>(x)] = x * pc::index_width / width;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* src =
        &dots[static_cast<std::size_t>(y * pc::index_height / height) * pc::index_width];
    std::uint8_t* dst = &out[static_cast<std::size_t>(y) * width];
    for (int x = 0; x < width; ++x) dst[x] = src[column[static_cast<std::size_t>(x)]];
  }
}

namespace {

void append_int(std::string& out, int v) {
  out += std::to_string(v);
}

// One run of a sixel character, with the repeat introducer where it saves.
void sixel_run(std::string& out, char c, int n) {
  if (n > 3) {
    out += '!';
    append_int(out, n);
    out += c;
  } else {
    out.append(static_cast<std::size_t>(n), c);
  }
}

}  // namespace

void encode_sixel(const std::vector<std::uint8_t>& image, int width, int first_row, int end_row,
                  const std::array<std::uint32_t, 256>& palette, std::string& out) {
  const int rows = end_row - first_row;
  // P2 = 1: dots not drawn keep what is there (none are, below).
  out += "\x1bP0;1;0q\"1;1;";
  append_int(out, width);
  out += ';';
  append_int(out, rows);
  bool used[256] = {};
  for (int y = first_row; y < end_row; ++y)
    for (int x = 0; x < width; ++x) used[image[static_cast<std::size_t>(y) * width + x]] = true;
  for (int i = 0; i < 256; ++i) {
    if (!used[i]) continue;
    const std::uint32_t c = palette[static_cast<std::size_t>(i)];
    out += '#';
    append_int(out, i);
    out += ";2";
    for (int shift : {16, 8, 0}) {
      out += ';';
      append_int(out, (static_cast<int>(c >> shift & 255) * 100 + 127) / 255);
    }
  }
  // Each band of six rows: one pass per colour it uses, bits per column.
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(256) * width);
  for (int band = first_row; band < end_row; band += 6) {
    const int band_end = std::min(band + 6, end_row);
    bool in_band[256] = {};
    for (int y = band; y < band_end; ++y) {
      const std::uint8_t* row = &image[static_cast<std::size_t>(y) * width];
      for (int x = 0; x < width; ++x) {
        const std::uint8_t v = row[x];
        if (!in_band[v]) {
          in_band[v] = true;
          std::fill_n(&bits[static_cast<std::size_t>(v) * width], width, 0);
        }
        bits[static_cast<std::size_t>(v) * width + x] |= static_cast<std::uint8_t>(1 << (y - band));
      }
    }
    bool first = true;
    for (int v = 0; v < 256; ++v) {
      if (!in_band[v]) continue;
      if (!first) out += '$';
      first = false;
      out += '#';
      append_int(out, v);
      const std::uint8_t* b = &bits[static_cast<std::size_t>(v) * width];
      // Trailing empty sixels need not be sent.
      int last = width;
      while (last > 0 && b[last - 1] == 0) --last;
      for (int x = 0; x < last;) {
        int n = 1;
        while (x + n < last && b[x + n] == b[x]) ++n;
        sixel_run(out, static_cast<char>('?' + b[x]), n);
        x += n;
      }
    }
    if (band_end < end_row) out += '-';
  }
  out += "\x1b\\";
}

namespace {

constexpr char base64_digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void base64(const std::uint8_t* p, std::size_t n, std::string& out) {
  for (std::size_t i = 0; i < n; i += 3) {
    const std::uint32_t a = p[i], b = i + 1 < n ? p[i + 1] : 0, c = i + 2 < n ? p[i + 2] : 0;
    const std::uint32_t v = a << 16 | b << 8 | c;
    out += base64_digits[v >> 18 & 63];
    out += base64_digits[v >> 12 & 63];
    out += i + 1 < n ? base64_digits[v >> 6 & 63] : '=';
    out += i + 2 < n ? base64_digits[v & 63] : '=';
  }
}

}  // namespace

void encode_kitty(const std::vector<std::uint32_t>& rgb, int width, int height, int id, int columns,
                  int rows, std::string& out) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(rgb.size() * 3);
  for (std::uint32_t p : rgb) {
    bytes.push_back(static_cast<std::uint8_t>(p >> 16));
    bytes.push_back(static_cast<std::uint8_t>(p >> 8));
    bytes.push_back(static_cast<std::uint8_t>(p));
  }
  // Deflated (o=z): the picture's large plain areas shrink to a fraction.
  uLongf packed_size = compressBound(static_cast<uLong>(bytes.size()));
  std::vector<std::uint8_t> packed(packed_size);
  const bool deflated = compress2(packed.data(), &packed_size, bytes.data(),
                                  static_cast<uLong>(bytes.size()), Z_BEST_SPEED) == Z_OK;
  if (deflated) {
    packed.resize(packed_size);
    bytes.swap(packed);
  }
  // Chunks of 4096 base64 digits (3072 bytes), the first with the keys;
  // q=2: the terminal answers nothing.  The cursor stays where it is (C=1).
  constexpr std::size_t chunk = 3072;
  for (std::size_t at = 0; at < bytes.size() || at == 0; at += chunk) {
    const bool last = at + chunk >= bytes.size();
    out += "\x1b_G";
    if (at == 0) {
      out += "a=T,f=24,";
      if (deflated) out += "o=z,";
      out += "q=2,C=1,i=" + std::to_string(id) + ",s=" + std::to_string(width) +
             ",v=" + std::to_string(height) + ",c=" + std::to_string(columns) +
             ",r=" + std::to_string(rows) + ",";
    }
    out += last ? "m=0;" : "m=1;";
    base64(bytes.data() + at, std::min(chunk, bytes.size() - at), out);
    out += "\x1b\\";
    if (last) break;
  }
}

std::array<std::uint32_t, 256> dac_colours(const std::array<std::uint8_t, 768>& dac) {
  std::array<std::uint32_t, 256> c{};
  for (std::size_t i = 0; i < 256; ++i)
    c[i] = static_cast<std::uint32_t>(pc::widen6(dac[i * 3] & 63)) << 16 |
           static_cast<std::uint32_t>(pc::widen6(dac[i * 3 + 1] & 63)) << 8 |
           pc::widen6(dac[i * 3 + 2] & 63);
  return c;
}

void encode_kitty_frame(const std::vector<std::uint8_t>& dots,
                        const std::array<std::uint32_t, 256>& dac, int id, int columns, int rows,
                        std::string& out) {
  std::vector<std::uint32_t> rgb(320 * 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      rgb[static_cast<std::size_t>(y * 320 + x)] =
          dac[dots[static_cast<std::size_t>(2 * y * pc::index_width + x)]];
  encode_kitty(rgb, 320, 200, id, columns, rows, out);
}

std::string kitty_delete(int id) {
  return "\x1b_Ga=d,d=I,q=2,i=" + std::to_string(id) + "\x1b\\";
}

}  // namespace hosts::terminal
