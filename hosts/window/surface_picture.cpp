#include "hosts/window/surface_picture.h"

#ifdef BBS_HAVE_X11
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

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

// On X, a small band of rows goes to the display as an image over the
// connection, without waiting: SDL's own update waits for the server's
// reply to each one, a second wake-up for every picture.  Large bands
// (whole pictures) go through SDL's shared memory, which needs that wait.
constexpr std::size_t direct_band_bytes = 256 * 1024;

bool SurfacePicture::send_direct(SDL_Surface* s, const SDL_Rect& area) {
#ifdef BBS_HAVE_X11
  if (static_cast<std::size_t>(area.w) * static_cast<std::size_t>(area.h) * 4 > direct_band_bytes)
    return false;
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (!SDL_GetWindowWMInfo(window_, &wm) || wm.subsystem != SDL_SYSWM_X11) return false;
  Display* display = wm.info.x11.display;
  const ::Window xwindow = wm.info.x11.window;
  if (xwindow != x_window_) {
    // The window's visual, asked once (a round trip).
    XWindowAttributes attributes{};
    x_window_ = xwindow;
    x_visual_ = nullptr;
    if (XGetWindowAttributes(display, xwindow, &attributes) && attributes.depth == 24 &&
        attributes.visual->red_mask == 0xFF0000 && attributes.visual->green_mask == 0xFF00 &&
        attributes.visual->blue_mask == 0xFF) {
      x_visual_ = attributes.visual;
    }
  }
  if (!x_visual_) return false;
  auto* first = static_cast<char*>(s->pixels) +
                static_cast<std::size_t>(area.y) * static_cast<std::size_t>(s->pitch) +
                static_cast<std::size_t>(area.x) * 4;
  XImage* image =
      XCreateImage(display, static_cast<Visual*>(x_visual_), 24, ZPixmap, 0, first,
                   static_cast<unsigned>(area.w), static_cast<unsigned>(area.h), 32, s->pitch);
  if (!image) return false;
  XPutImage(display, xwindow, DefaultGC(display, DefaultScreen(display)), image, 0, 0, area.x,
            area.y, static_cast<unsigned>(area.w), static_cast<unsigned>(area.h));
  image->data = nullptr;  // the surface's pixels, not the image's to free
  XDestroyImage(image);
  XFlush(display);
  return true;
#else
  (void)s;
  (void)area;
  return false;
#endif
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
    if (!send_direct(s, area)) SDL_UpdateWindowSurfaceRects(window_, &area, 1);
  }
}

void SurfacePicture::redraw(const pc::FrameInputs& inputs, pc::RenderOptions options) {
  drawn_ = nullptr;
  draw(inputs, options, {0, pc::index_height});
}

}  // namespace hosts::window
