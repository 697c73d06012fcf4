// The rows a window uploads: the band between the first and the last row
// that differ.
#include "hosts/window/changed_rows.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>

namespace hosts::window {
namespace {

// Fills the whole frame with one colour, so two frames of the same size differ just where a test
// edits them.
pc::Frame frame(int w, int h) {
  pc::Frame f;
  f.width = w;
  f.height = h;
  f.pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0x102030);
  return f;
}

TEST(ChangedRows, TheBandSpansTheFirstToTheLastChangedRow) {
  struct Case {
    const char* name;
    std::initializer_list<int> changed_rows;  // a pixel changed in each
    std::optional<int> first, count;
  };
  // The count takes in both ends: rows 10 and 200 give 200 - 10 + 1 = 191, though the 189 rows
  // between them are unchanged.
  const Case cases[] = {
      {"nothing changed", {}, std::nullopt, std::nullopt},
      {"the top row", {0}, 0, 1},
      {"the bottom row", {399}, 399, 1},
      {"a cursor's two scan lines", {333, 334}, 333, 2},
      {"rows apart: everything between", {10, 200}, 10, 191},
      {"the first and the last row", {0, 399}, 0, 400},
  };
  for (const Case& c : cases) {
    const pc::Frame before = frame(720, 400);
    pc::Frame now = before;
    for (int y : c.changed_rows)
      now.pixels[static_cast<std::size_t>(y) * 720 + (y % 2 ? 719 : 0)] ^= 1;  // either edge
    const std::optional<RowBand> band = changed_rows(before, now);
    // Leaves the test on a mismatch, because the reads of *c.first and *c.count below need a value
    // there.
    ASSERT_EQ(band.has_value(), c.first.has_value()) << c.name;
    if (band) {
      EXPECT_EQ(band->first, *c.first) << c.name;
      EXPECT_EQ(band->count, *c.count) << c.name;
    }
  }
}

TEST(ChangedRows, ANewSizeIsEveryRow) {
  const pc::Frame text = frame(720, 400), graphics = frame(640, 400), none;
  // The first pair starts from a default-made frame; the second keeps the height of 400 and
  // changes just the width, so comparing heights alone would not do.
  for (const auto& [before, now] : {std::pair{&none, &text}, std::pair{&text, &graphics}}) {
    const std::optional<RowBand> band = changed_rows(*before, *now);
    ASSERT_TRUE(band);
    EXPECT_EQ(band->first, 0);
    EXPECT_EQ(band->count, 400);
  }
}

}  // namespace
}  // namespace hosts::window
