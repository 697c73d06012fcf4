#include "hosts/window/surface_picture.h"

#include <algorithm>

namespace hosts::window {

SDL_Rect picture_place(int w, int h) {
  SDL_Rect dst;
  if (w * 3 >= h * 4) {
    dst.h = h;
    dst.w = h * 4 / 3;
  } else {
    dst.w = w;
    dst.h = w * 3 / 4;
  }
  dst.w = std::max(dst.w, 1);
  dst.h = std::max(dst.h, 1);
  dst.x = (w - dst.w) / 2;
  dst.y = (h - dst.h) / 2;
  return dst;
}

bool SurfacePicture::usable() {
  SDL_Surface* s = SDL_GetWindowSurface(window_);
  if (!s) return false;
  const Uint32 f = s->format->format;
  return f == SDL_PIXELFORMAT_RGB888 || f == SDL_PIXELFORMAT_ARGB8888;
}

void SurfacePicture::draw(const pc::FrameInputs& inputs, pc::RenderOptions options,
                          pc::RowBand lines) {
  SDL_Surface* s = SDL_GetWindowSurface(window_);
  if (!s) return;
  const bool whole = s != drawn_ || s->w != drawn_w_ || s->h != drawn_h_;
  const SDL_Rect place = picture_place(s->w, s->h);
  const pc::RowBand rows =
      pc::rows_showing(whole ? pc::RowBand{0, pc::index_height} : lines, place.h);
  if (rows.count == 0) return;
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
  if (whole && (place.w != s->w || place.h != s->h))
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));  // the bars
  auto* pixels =
      static_cast<std::uint8_t*>(s->pixels) +
      static_cast<std::size_t>(place.y + rows.first) * static_cast<std::size_t>(s->pitch) +
      static_cast<std::size_t>(place.x) * sizeof(std::uint32_t);
  pc::render_scaled(inputs, options, place.w, place.h, rows,
                    reinterpret_cast<std::uint32_t*>(pixels),
                    static_cast<std::size_t>(s->pitch) / sizeof(std::uint32_t));
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  if (whole) {
    SDL_UpdateWindowSurface(window_);
    drawn_ = s;
    drawn_w_ = s->w;
    drawn_h_ = s->h;
  } else {
    const SDL_Rect area{place.x, place.y + rows.first, place.w, rows.count};
    SDL_UpdateWindowSurfaceRects(window_, &area, 1);
  }
}

void SurfacePicture::redraw(const pc::FrameInputs& inputs, pc::RenderOptions options) {
  drawn_ = nullptr;
  draw(inputs, options, {0, pc::index_height});
}

}  // namespace hosts::window
