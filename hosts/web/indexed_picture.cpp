#include "hosts/web/indexed_picture.h"

#include <cstring>

namespace hosts::web {
namespace {

// The rows of `now` that differ from `before` (both `width` dots a row),
// from the first to the last.
pc::RowBand changed_rows(const std::vector<std::uint8_t>& before,
                         const std::vector<std::uint8_t>& now, int width) {
  const int rows = static_cast<int>(now.size()) / width;
  const auto row_differs = [&](int y) {
    const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    return std::memcmp(before.data() + at, now.data() + at, static_cast<std::size_t>(width)) != 0;
  };
  int first = 0;
  while (first < rows && !row_differs(first)) ++first;
  if (first == rows) return {};
  int last = rows - 1;
  while (last > first && !row_differs(last)) --last;
  return {first, last - first + 1};
}

// A DAC whose 256 colours all differ: under it, the lines whose pictures
// differ are the lines whose DAC indices do (a fade's black DAC hides no
// change of index).
const pc::Palette& distinct_dac() {
  static const pc::Palette dac = [] {
    pc::Palette p{};
    for (std::size_t i = 0; i < 256; ++i) {
      p[i * 3] = static_cast<std::uint8_t>(i & 63);
      p[i * 3 + 1] = static_cast<std::uint8_t>(i >> 6);
    }
    return p;
  }();
  return dac;
}

}  // namespace

pc::RowBand IndexedPicture::redraw_text(const pc::FrameInputs& inputs, pc::RowBand lines,
                                        int width) {
  const std::size_t columns = static_cast<std::size_t>(width);
  dots_.resize(columns * pc::text_frame_height);
  if (lines.count == 0) return {};
  pc::RenderOptions options;
  options.dac_indices = true;
  wide_.resize(columns * static_cast<std::size_t>(lines.count));
  pc::render_scaled(inputs, options, width, pc::text_frame_height, lines, wide_.data(), columns);
  int first = -1, last = -1;
  for (int y = 0; y < lines.count; ++y) {
    const std::uint32_t* from = wide_.data() + static_cast<std::size_t>(y) * columns;
    std::uint8_t* row = dots_.data() + static_cast<std::size_t>(lines.first + y) * columns;
    bool differs = false;
    for (std::size_t x = 0; x < columns; ++x) {
      const auto dot = static_cast<std::uint8_t>(from[x]);
      differs |= row[x] != dot;
      row[x] = dot;
    }
    if (!differs) continue;
    if (first < 0) first = y;
    last = y;
  }
  if (first < 0) return {};
  return {lines.first + first, last - first + 1};
}

IndexedPicture::Change IndexedPicture::update(const pc::FrameInputs& inputs) {
  Change change;
  if (!valid_ || inputs.dac != dac_) {
    dac_ = inputs.dac;
    const std::array<std::uint32_t, 256> rgb = pc::dac_colours(dac_);
    for (std::size_t i = 0; i < rgb.size(); ++i) {
      colours_[i * 4] = static_cast<std::uint8_t>(rgb[i] >> 16);
      colours_[i * 4 + 1] = static_cast<std::uint8_t>(rgb[i] >> 8);
      colours_[i * 4 + 2] = static_cast<std::uint8_t>(rgb[i]);
      colours_[i * 4 + 3] = 0xFF;
    }
    change.colours = true;
  }
  // The dots depend on everything but the DAC.
  drawn_.dac = inputs.dac;
  if (valid_ && drawn_ == inputs) return change;

  const bool graphics = inputs.mode == pc::VideoMode::graphics320x200;
  const int width = graphics ? pc::index_width : pc::text_frame_width({});
  const bool same_kind = valid_ && width == width_ && graphics == graphics_;
  if (!graphics) {
    // Text: only the lines the inputs say may differ are drawn again (a
    // cursor's blink is its cell's lines), into the picture kept.
    pc::RowBand lines{0, pc::text_frame_height};
    if (same_kind) {
      compared_ = inputs;
      compared_.dac = drawn_.dac = distinct_dac();
      const std::optional<pc::RowBand> differ = pc::changed_lines(drawn_, compared_);
      lines = differ ? *differ : pc::RowBand{};
    }
    const pc::RowBand redrawn = redraw_text(inputs, lines, width);
    change.rows = same_kind ? redrawn : pc::RowBand{0, pc::text_frame_height};
    drawn_ = inputs;
    graphics_ = false;
    width_ = width;
    valid_ = true;
    return change;
  }
  pc::render_indices(inputs, next_);
  change.rows =
      same_kind ? changed_rows(dots_, next_, width) : pc::RowBand{0, pc::text_frame_height};
  dots_.swap(next_);
  drawn_ = inputs;
  graphics_ = graphics;
  width_ = width;
  valid_ = true;
  return change;
}

}  // namespace hosts::web
