// The picture as the page draws it: one byte a dot, each the DAC index the
// monitor shows there, and the DAC's 256 colours apart (the page looks the
// colours up on the GPU, or in its fallback).  It keeps the last picture
// and says what changed since, so that the page uploads only that: a
// palette cycle or a fade changes 1 KB of colours, not the picture.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pc/renderer.h"

namespace hosts::web {

class IndexedPicture {
 public:
  struct Change {
    pc::RowBand rows;  // the rows of dots that changed (count 0: none)
    bool colours = false;
    bool any() const { return rows.count > 0 || colours; }
  };

  // Brings the picture to what `inputs` show.
  Change update(const pc::FrameInputs& inputs);

  // Text mode: 720 x 400 dots; mode 13h: 320 x 400 (pc::render_indices),
  // each dot twice as wide on the screen.
  int width() const { return width_; }
  int height() const { return pc::text_frame_height; }
  // The width of the picture shown (mode 13h's dots doubled).
  int picture_width() const { return graphics_ ? 2 * width_ : width_; }
  const std::vector<std::uint8_t>& dots() const { return dots_; }
  // R, G, B, 255 for each DAC entry, as the monitor shows it.
  const std::array<std::uint8_t, 256 * 4>& colours() const { return colours_; }

 private:
  // Draws the text picture's lines `lines` into dots_; returns the rows
  // among them that changed.
  pc::RowBand redraw_text(const pc::FrameInputs& inputs, pc::RowBand lines, int width);

  bool valid_ = false;
  bool graphics_ = false;
  int width_ = 0;
  pc::FrameInputs drawn_;     // the inputs of dots_ (their DAC aside)
  pc::FrameInputs compared_;  // the new inputs, compared with drawn_
  pc::Palette dac_{};         // the DAC of colours_
  std::vector<std::uint8_t> dots_, next_;
  std::vector<std::uint32_t> wide_;  // text lines' indices as the renderer writes them
  std::array<std::uint8_t, 256 * 4> colours_{};
};

}  // namespace hosts::web
