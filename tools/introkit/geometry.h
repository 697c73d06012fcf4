// Band geometry and dissolve orders for a block.
//
// The band's pixels reach the screen through two tables: band_row_steps
// (added to a running row offset before each band row) and
// band_column_offsets (one screen offset a visible column).  A straight band
// keeps every column on the same rows; a slant climbs `rise` rows from its
// left end to its right end; a wave moves each column up and down by
// `amplitude` rows over `period` columns.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace introkit {

struct BandTables {
  std::array<std::uint16_t, 50> row_steps{};
  std::vector<std::uint16_t> column_offsets;  // band width entries
};

struct BandSpec {
  std::string kind = "straight";  // straight | slant | wave
  int top = 189;                  // screen row of the band's first row at its left end
  int left = 0;                   // screen column of the first visible column
  int width = 304;
  double rise = 0;       // slant
  double amplitude = 0;  // wave
  double period = 64;    // wave
};

// Throws KitError when the band leaves the 320 x 200 screen.
BandTables make_band(const BandSpec& spec, int rows);

// Tables in text: "row-steps" then 50 numbers, "columns" then one number a
// column.  parse throws KitError naming the file.
std::string format_band(const BandTables& t);
BandTables parse_band(const std::string& text, const std::string& file);

// 160 block bytes (high nibble block row 0..9, low nibble column 0..15).
// kind: rows | spiral | random | zero.
std::array<std::uint8_t, 160> make_order(const std::string& kind, std::uint32_t seed);
std::string format_order(const std::array<std::uint8_t, 160>& order);
std::array<std::uint8_t, 160> parse_order(const std::string& text, const std::string& file);

}  // namespace introkit
