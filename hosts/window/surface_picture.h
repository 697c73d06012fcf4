// The picture drawn straight into the window's own pixels at the size it is
// shown, for a window without a GPU renderer: the rows of the lines that
// changed are drawn and only they go to the display, with no texture between
// and no copy.  The pixels are memory shared with the X server where there
// is one on this machine (see x11_shm_image.h), else SDL's window surface.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "hosts/window/x11_shm_image.h"
#include "pc/renderer.h"

namespace hosts::window {

// Where the picture goes in an area of w x h pixels: the monitor's 4:3, as
// large as fits, centred (at least 1 x 1).
SDL_Rect picture_place(int w, int h);

class SurfacePicture {
 public:
  explicit SurfacePicture(SDL_Window* window);
  ~SurfacePicture();
  SurfacePicture(const SurfacePicture&) = delete;
  SurfacePicture& operator=(const SurfacePicture&) = delete;
  // Whether the window's pixels are 32-bit 0RGB, as the renderer draws them.
  bool usable();
  // Draws the scan lines `lines` of the picture and shows them; all of it,
  // with the bars beside it, when the window's size changed since.
  void draw(const pc::FrameInputs& inputs, pc::RenderOptions options, pc::RowBand lines);
  // Draws and shows everything again (the window was resized or exposed).
  void redraw(const pc::FrameInputs& inputs, pc::RenderOptions options);

 private:
  // Sends the rows of `area` to the display past SDL where it can (a small
  // band on X); false when SDL must.
  bool send_direct(SDL_Surface* s, const SDL_Rect& area);
  // Draws `lines` (and, when `whole`, the bars beside the picture) into
  // w x h pixels; the area that changed (empty when none did), for a small
  // band only the pixels that differ from what was there.
  SDL_Rect draw_into(const pc::FrameInputs& inputs, pc::RenderOptions options, pc::RowBand lines,
                     bool whole, std::uint32_t* pixels, std::size_t pitch_px, int w, int h);

  SDL_Window* window_;
  std::unique_ptr<X11ShmImage> shm_;  // null: SDL's window surface
  unsigned long x_window_ = 0;        // the X window whose visual is known
  void* x_visual_ = nullptr;          // its visual, when it takes 0RGB pixels as they are
  // What holds the whole picture: the shared pixels of this generation (0:
  // none), or SDL's surface at this size.
  std::uint64_t drawn_generation_ = 0;
  const SDL_Surface* drawn_surface_ = nullptr;
  int drawn_w_ = 0, drawn_h_ = 0;
  std::vector<std::uint32_t> before_;  // a small band's rows before it was drawn
};

}  // namespace hosts::window
