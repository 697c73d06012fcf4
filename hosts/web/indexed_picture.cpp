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

}  // namespace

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
  if (graphics) {
    pc::render_indices(inputs, next_);
  } else {
    pc::RenderOptions options;
    options.dac_indices = true;
    wide_.resize(static_cast<std::size_t>(width) * pc::text_frame_height);
    pc::render_scaled(inputs, options, width, pc::text_frame_height, {0, pc::text_frame_height},
                      wide_.data(), static_cast<std::size_t>(width));
    next_.resize(wide_.size());
    for (std::size_t i = 0; i < wide_.size(); ++i) next_[i] = static_cast<std::uint8_t>(wide_[i]);
  }
  if (valid_ && width == width_ && graphics == graphics_)
    change.rows = changed_rows(dots_, next_, width);
  else
    change.rows = {0, pc::text_frame_height};
  dots_.swap(next_);
  drawn_ = inputs;
  graphics_ = graphics;
  width_ = width;
  valid_ = true;
  return change;
}

}  // namespace hosts::web
