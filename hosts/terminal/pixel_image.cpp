#include "hosts/terminal/pixel_image.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "hosts/outside_size.h"
#include "pc/renderer.h"

namespace hosts::terminal {

PictureSize fit_picture(int area_w, int area_h) {
  // The terminal's own word for its size is taken within reason.
  area_w = std::clamp(area_w, 0, max_outside_pixels);
  area_h = std::clamp(area_h, 0, max_outside_pixels);
  int w = std::min(area_w, area_h * 4 / 3);
  if (w >= 320) w -= w % 320;
  w = std::max(w, 4);
  return {w, w * 3 / 4};
}

PictureSize fit_scaled_picture(int area_w, int area_h) {
  int w = std::min(area_w, area_h * 4 / 3);
  w = std::max(w - w % 4, 4);
  return {w, w * 3 / 4};
}

KittyPlacement kitty_placement(PictureSize size, int cell_w, int cell_h) {
  KittyPlacement p;
  p.columns = (size.width + cell_w - 1) / cell_w;
  p.rows = (size.height + cell_h - 1) / cell_h;
  p.x_offset_px = p.columns * cell_w - size.width;
  p.y_offset_px = p.rows * cell_h - size.height;
  return p;
}

int picture_source_row(int y, int height) {
  return y * pc::index_height / height;
}

namespace {

void append_int(std::string& out, int v) {
  char digits[12];
  char* p = digits + sizeof digits;
  do {
    *--p = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0);
  out.append(p, static_cast<std::size_t>(digits + sizeof digits - p));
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

void SixelEncoder::encode(const std::vector<std::uint8_t>& dots, PictureSize size, int first_row,
                          int end_row, const std::array<std::uint32_t, 256>& palette,
                          std::string& out) {
  if (size.width != width_) {
    // The source columns the picture shows, each with the picture columns
    // it covers: from its first to the next one's first.
    width_ = size.width;
    source_column_.clear();
    out_column_.clear();
    for (int x = 0; x < width_; ++x) {
      const int sx = x * pc::index_width / width_;
      if (source_column_.empty() || source_column_.back() != sx) {
        source_column_.push_back(sx);
        out_column_.push_back(x);
      }
    }
    out_column_.push_back(width_);
    columns_ = static_cast<int>(source_column_.size());
    bits_.assign(static_cast<std::size_t>(256) * static_cast<std::size_t>(columns_), 0);
  }
  // The bands first: the colour registers they use go before them.
  used_.fill(false);
  body_.clear();
  for (int band = first_row; band < end_row; band += 6) {
    const int count = std::min(6, end_row - band);
    const std::uint8_t* rows[6] = {};
    for (int b = 0; b < count; ++b)
      rows[b] = &dots[static_cast<std::size_t>(picture_source_row(band + b, size.height)) *
                      pc::index_width];
    if (band != first_row) body_ += '-';
    encode_band(rows, count, body_);
  }
  // P2 = 1: dots not drawn keep what is there (none are).
  out += "\x1bP0;1;0q\"1;1;";
  append_int(out, width_);
  out += ';';
  append_int(out, end_row - first_row);
  for (int i = 0; i < 256; ++i) {
    if (!used_[static_cast<std::size_t>(i)]) continue;
    const std::uint32_t c = palette[static_cast<std::size_t>(i)];
    out += '#';
    append_int(out, i);
    out += ";2";
    for (int shift : {16, 8, 0}) {
      out += ';';
      append_int(out, (static_cast<int>(c >> shift & 255) * 100 + 127) / 255);
    }
  }
  out += body_;
  out += "\x1b\\";
}

// One band of up to six rows: one pass per colour it uses, over the
// columns from its first to its last, a sixel per source column.
void SixelEncoder::encode_band(const std::uint8_t* const rows[6], int count, std::string& out) {
  // Rows that show the same dots (a doubled scan line, a row scaled up)
  // are gathered in one pass, their bits together.
  const std::uint8_t* distinct[6];
  std::uint8_t mask[6];
  int n = 0;
  for (int b = 0; b < count; ++b) {
    int j = 0;
    while (j < n && distinct[j] != rows[b] && std::memcmp(distinct[j], rows[b], pc::index_width))
      ++j;
    if (j == n) {
      distinct[n] = rows[b];
      mask[n++] = 0;
    }
    mask[j] = static_cast<std::uint8_t>(mask[j] | 1 << b);
  }
  in_band_.fill(false);
  // Local pointers: the stores of bytes below could otherwise be taken to
  // change the members they are reached through.
  bool* const in_band = in_band_.data();
  bool* const used = used_.data();
  int* const lo = lo_.data();
  int* const hi = hi_.data();
  std::uint8_t* const bits = bits_.data();
  const int* const out_column = out_column_.data();
  const int* const source_column = source_column_.data();
  const auto columns = static_cast<std::size_t>(columns_);
  const auto gather = [&](const std::uint8_t* row, std::uint8_t m, auto column) {
    for (int k = 0; k < columns_; ++k) {
      const std::uint8_t v = row[column(k)];
      if (!in_band[v]) {
        in_band[v] = true;
        lo[v] = hi[v] = k;
      }
      lo[v] = std::min(lo[v], k);
      hi[v] = std::max(hi[v], k);
      bits[v * columns + static_cast<std::size_t>(k)] |= m;
    }
  };
  for (int j = 0; j < n; ++j) {
    if (columns_ == pc::index_width)
      gather(distinct[j], mask[j], [](int k) { return k; });
    else
      gather(distinct[j], mask[j], [source_column](int k) { return source_column[k]; });
  }
  bool first = true;
  for (int v = 0; v < 256; ++v) {
    if (!in_band[v]) continue;
    used[v] = true;
    if (!first) out += '$';
    first = false;
    out += '#';
    append_int(out, v);
    std::uint8_t* const b = &bits[static_cast<std::size_t>(v) * columns];
    const int first_column = lo[v], last_column = hi[v];
    // Columns before its first are left as they are; after its last,
    // nothing need be sent.
    if (out_column[first_column] > 0) sixel_run(out, '?', out_column[first_column]);
    for (int k = first_column; k <= last_column;) {
      const std::uint8_t sixel = b[k];
      int j = k + 1;
      while (j <= last_column && b[j] == sixel) ++j;
      sixel_run(out, static_cast<char>('?' + sixel), out_column[j] - out_column[k]);
      k = j;
    }
    std::fill(b + first_column, b + last_column + 1, 0);
  }
}

namespace {

constexpr char base64_digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void base64(const std::uint8_t* p, std::size_t n, std::string& out) {
  const std::size_t at = out.size();
  out.resize(at + (n + 2) / 3 * 4);
  char* d = &out[at];
  std::size_t i = 0;
  for (; i + 3 <= n; i += 3, d += 4) {
    const std::uint32_t v = static_cast<std::uint32_t>(p[i]) << 16 | p[i + 1] << 8 | p[i + 2];
    d[0] = base64_digits[v >> 18];
    d[1] = base64_digits[v >> 12 & 63];
    d[2] = base64_digits[v >> 6 & 63];
    d[3] = base64_digits[v & 63];
  }
  if (i < n) {
    const std::uint32_t v =
        static_cast<std::uint32_t>(p[i]) << 16 | (i + 1 < n ? p[i + 1] << 8 : 0);
    d[0] = base64_digits[v >> 18];
    d[1] = base64_digits[v >> 12 & 63];
    d[2] = i + 1 < n ? base64_digits[v >> 6 & 63] : '=';
    d[3] = '=';
  }
}

}  // namespace

KittyEncoder::KittyEncoder() : zs_(std::make_unique<z_stream_s>()) {
  *zs_ = {};
  // The fastest level: the picture's large plain areas shrink to a
  // fraction all the same.
  deflating_ = deflateInit(zs_.get(), Z_BEST_SPEED) == Z_OK;
}

KittyEncoder::~KittyEncoder() {
  if (deflating_) deflateEnd(zs_.get());
}

namespace {

void put_u32(std::vector<std::uint8_t>& v, std::uint32_t x) {
  for (int shift : {24, 16, 8, 0}) v.push_back(static_cast<std::uint8_t>(x >> shift));
}

// Closes the PNG chunk that began at `start` (its length's place): its
// length, then its CRC over type and data.
void end_chunk(std::vector<std::uint8_t>& v, std::size_t start) {
  const auto length = static_cast<std::uint32_t>(v.size() - start - 8);
  for (int i = 0; i < 4; ++i)
    v[start + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
  put_u32(v, static_cast<std::uint32_t>(crc32(0, &v[start + 4], length + 4)));
}

std::size_t begin_chunk(std::vector<std::uint8_t>& v, const char* type) {
  const std::size_t start = v.size();
  put_u32(v, 0);
  v.insert(v.end(), type, type + 4);
  return start;
}

}  // namespace

void KittyEncoder::encode(const std::vector<std::uint8_t>& dots,
                          const std::array<std::uint32_t, 256>& dac, int id, KittyPlacement where,
                          std::string& out) {
  // A PNG of 320 x 200 palette indices with the DAC as its palette: a
  // third of the dots an RGB image has to deflate.
  constexpr int width = 320, height = 200;
  rows_.resize(static_cast<std::size_t>(width + 1) * height);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = &rows_[static_cast<std::size_t>(y) * (width + 1)];
    row[0] = 0;  // no filter
    std::memcpy(row + 1, &dots[static_cast<std::size_t>(2 * y) * pc::index_width], width);
  }
  static constexpr std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  png_.assign(std::begin(signature), std::end(signature));
  std::size_t chunk_at = begin_chunk(png_, "IHDR");
  put_u32(png_, width);
  put_u32(png_, height);
  png_.insert(png_.end(), {8, 3, 0, 0, 0});  // 8 bits of palette index, not interlaced
  end_chunk(png_, chunk_at);
  chunk_at = begin_chunk(png_, "PLTE");
  for (std::uint32_t c : dac)
    png_.insert(png_.end(), {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                             static_cast<std::uint8_t>(c)});
  end_chunk(png_, chunk_at);
  chunk_at = begin_chunk(png_, "IDAT");
  const std::size_t data_at = png_.size();
  bool deflated = deflating_ && deflateReset(zs_.get()) == Z_OK;
  if (deflated) {
    png_.resize(data_at + deflateBound(zs_.get(), static_cast<uLong>(rows_.size())));
    zs_->next_in = rows_.data();
    zs_->avail_in = static_cast<uInt>(rows_.size());
    zs_->next_out = &png_[data_at];
    zs_->avail_out = static_cast<uInt>(png_.size() - data_at);
    deflated = deflate(zs_.get(), Z_FINISH) == Z_STREAM_END;
  }
  if (!deflated) return;  // nothing to show: zlib failed
  png_.resize(data_at + zs_->total_out);
  end_chunk(png_, chunk_at);
  end_chunk(png_, begin_chunk(png_, "IEND"));
  // Chunks of 4096 base64 digits (3072 bytes), the first with the keys;
  // q=2: the terminal answers nothing.  The cursor stays where it is (C=1).
  constexpr std::size_t chunk = 3072;
  const std::size_t size = png_.size();
  out.reserve(out.size() + size / 3 * 4 + (size / chunk + 1) * 16 + 80);
  for (std::size_t at = 0; at < size; at += chunk) {
    const bool last = at + chunk >= size;
    out += "\x1b_G";
    if (at == 0) {
      out += "a=T,f=100,q=2,C=1,i=";
      append_int(out, id);
      out += ",c=";
      append_int(out, where.columns);
      out += ",r=";
      append_int(out, where.rows);
      if (where.x_offset_px > 0) {
        out += ",X=";
        append_int(out, where.x_offset_px);
      }
      if (where.y_offset_px > 0) {
        out += ",Y=";
        append_int(out, where.y_offset_px);
      }
      out += ',';
    }
    out += last ? "m=0;" : "m=1;";
    base64(&png_[at], std::min(chunk, size - at), out);
    out += "\x1b\\";
  }
}

std::string kitty_delete(int id) {
  return "\x1b_Ga=d,d=I,q=2,i=" + std::to_string(id) + "\x1b\\";
}

}  // namespace hosts::terminal
