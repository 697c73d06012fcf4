/*
 * Computes the band's offset tables and the dissolve orders, and converts both to and from text.
 * make_band and make_order build tables from a few parameters, while the parse functions accept
 * tables written by hand or by the format functions. Both parsers read their values through
 * `numbers`, which does the range check, and then check the count themselves. Bad input ends in a
 * KitError, so a returned table is complete.
 */
#include "geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <sstream>

#include "kit_error.h"
#include "pc/quoted.h"

namespace introkit {

BandTables make_band(const BandSpec& spec, int rows) {
  if (spec.kind != "straight" && spec.kind != "slant" && spec.kind != "wave") {
    throw KitError("band: unknown kind " + pc::quoted(spec.kind, '"') +
                   " (straight, slant, wave or a table file)");
  }
  if (spec.width < 1 || spec.left < 0 || spec.left + spec.width > 320) {
    throw KitError("band: columns " + std::to_string(spec.left) + " to " +
                   std::to_string(spec.left + spec.width - 1) + " leave the screen's 320 columns");
  }
  BandTables t;
  t.row_steps[0] = 0;
  // A step of 320 is one screen row down. The first row adds nothing, as the column offsets
  // already point at it.
  for (int r = 1; r < 50; ++r) t.row_steps[r] = 320;
  for (int x = 0; x < spec.width; ++x) {
    double dy = 0;
    // Rows count downwards, so climbing is a negative dy. With top 100, rise 20 and width 101,
    // column 50 lies at row 90 and column 100 at row 80. A single column has no slope, and the
    // test avoids dividing by zero.
    if (spec.kind == "slant") dy = spec.width > 1 ? -spec.rise * x / (spec.width - 1) : 0;
    if (spec.kind == "wave")
      dy = spec.amplitude * std::sin(2 * M_PI * x / std::max(1.0, spec.period));
    int row = spec.top + static_cast<int>(std::lround(dy));
    // Tested for each column, because a slant or wave can leave the screen in the middle. With the
    // default top of 189, 11 rows just fit, ending at 199. Together with the column check above
    // this keeps offsets at 63999 or less, within 16 bits.
    if (row < 0 || row + rows > 200) {
      throw KitError("band: column " + std::to_string(x) + " reaches screen rows " +
                     std::to_string(row) + " to " + std::to_string(row + rows - 1) +
                     ", outside 0 to 199");
    }
    t.column_offsets.push_back(static_cast<std::uint16_t>(row * 320 + spec.left + x));
  }
  return t;
}

std::string format_band(const BandTables& t) {
  std::ostringstream out;
  out << "row-steps\n";
  for (int r = 0; r < 50; ++r) out << t.row_steps[r] << (r % 10 == 9 ? "\n" : " ");
  out << "columns\n";
  for (std::size_t x = 0; x < t.column_offsets.size(); ++x) {
    out << t.column_offsets[x] << (x % 10 == 9 || x + 1 == t.column_offsets.size() ? "\n" : " ");
  }
  return out.str();
}

namespace {

// Base 0 lets a file mix decimal and 0x numbers, as format_order writes the latter; it also makes
// a leading zero octal, so 010 is 8 and 08 is refused. A word must be a number to its last
// character. One too large for a long comes back as the largest long, above `hi`, and is refused
// too.
std::vector<long> numbers(std::istringstream& in, const std::string& file, long hi) {
  std::vector<long> v;
  std::string w;
  while (in >> w) {
    char* end = nullptr;
    long n = std::strtol(w.c_str(), &end, 0);
    if (*end != 0 || n < 0 || n > hi) {
      throw KitError(file + ": " + pc::quoted(w, '"') + " is not a number from 0 to " +
                     std::to_string(hi));
    }
    v.push_back(n);
  }
  return v;
}

}  // namespace

BandTables parse_band(const std::string& text, const std::string& file) {
  std::size_t rs = text.find("row-steps"), cs = text.find("columns");
  if (rs == std::string::npos || cs == std::string::npos || cs < rs) {
    throw KitError(file + ": expected \"row-steps\" and then \"columns\"");
  }
  // 9 and 7 are the lengths of the two keywords. Text before "row-steps" is ignored, but between
  // and after the keywords only numbers may stand.
  std::istringstream rows(text.substr(rs + 9, cs - rs - 9)), cols(text.substr(cs + 7));
  std::vector<long> r = numbers(rows, file, 65535), c = numbers(cols, file, 65535);
  if (r.size() != 50)
    throw KitError(file + ": row-steps needs 50 numbers, not " + std::to_string(r.size()));
  if (c.empty() || c.size() > 16000) throw KitError(file + ": columns needs 1 to 16000 numbers");
  BandTables t;
  for (int i = 0; i < 50; ++i) t.row_steps[i] = static_cast<std::uint16_t>(r[i]);
  for (long v : c) t.column_offsets.push_back(static_cast<std::uint16_t>(v));
  return t;
}

// "rows", "random" and "spiral" each give every one of the 160 blocks exactly once; "zero" names
// block 0 throughout.
std::array<std::uint8_t, 160> make_order(const std::string& kind, std::uint32_t seed) {
  std::array<std::uint8_t, 160> o{};
  if (kind == "zero") return o;
  if (kind == "rows") {
    // Index 37 is row 2, column 5, giving 0x25.
    for (int i = 0; i < 160; ++i) o[i] = static_cast<std::uint8_t>((i / 16) << 4 | (i % 16));
    return o;
  }
  if (kind == "random") {
    for (int i = 0; i < 160; ++i) o[i] = static_cast<std::uint8_t>((i / 16) << 4 | (i % 16));
    // A xorshift generator never leaves the state 0, so seed 0 is replaced by 1. The shuffle only
    // swaps entries of the row order, so no block is lost or doubled, and the same seed gives the
    // same order again.
    std::uint32_t s = seed ? seed : 1;
    for (int i = 159; i > 0; --i) {
      s ^= s << 13, s ^= s >> 17, s ^= s << 5;
      std::swap(o[i], o[s % static_cast<std::uint32_t>(i + 1)]);
    }
    return o;
  }
  if (kind == "spiral") {  // clockwise from the top left corner, inward
    int top = 0, bottom = 9, left = 0, right = 15, n = 0;
    auto put = [&](int r, int c) { o[n++] = static_cast<std::uint8_t>(r << 4 | c); };
    // Each turn writes one ring and moves the four edges inward. The first ring has 16 + 9 + 15 +
    // 8 = 48 blocks, and the five rings 48 + 40 + 32 + 24 + 16 = 160, which fills the array
    // exactly. The two tests inside keep a ring of a single row or column from being written
    // twice.
    while (top <= bottom && left <= right) {
      for (int c = left; c <= right; ++c) put(top, c);
      for (int r = top + 1; r <= bottom; ++r) put(r, right);
      if (top < bottom) {
        for (int c = right - 1; c >= left; --c) put(bottom, c);
      }
      if (left < right) {
        for (int r = bottom - 1; r > top; --r) put(r, left);
      }
      ++top, --bottom, ++left, --right;
    }
    return o;
  }
  throw KitError("dissolve order: unknown kind " + pc::quoted(kind, '"') +
                 " (rows, spiral, random, zero or a file)");
}

std::string format_order(const std::array<std::uint8_t, 160>& order) {
  std::ostringstream out;
  char buf[8];
  for (int i = 0; i < 160; ++i) {
    std::snprintf(buf, sizeof buf, "0x%02X", order[i]);
    out << buf << (i % 16 == 15 ? "\n" : " ");
  }
  return out.str();
}

// Takes any byte value, including block rows above 9, which check_block reports later.
std::array<std::uint8_t, 160> parse_order(const std::string& text, const std::string& file) {
  std::istringstream in(text);
  std::vector<long> v = numbers(in, file, 255);
  if (v.size() != 160)
    throw KitError(file + ": a dissolve order holds 160 block bytes, not " +
                   std::to_string(v.size()));
  std::array<std::uint8_t, 160> o{};
  for (int i = 0; i < 160; ++i) o[i] = static_cast<std::uint8_t>(v[i]);
  return o;
}

}  // namespace introkit
