#include "hosts/window/surface_picture.h"

#ifdef BBS_HAVE_X11
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

#include <algorithm>

#ifdef BBS_HAVE_XSHM
#include "hosts/window/x11_shm_image.h"
#endif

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

constexpr pc::RowBand all_lines{0, pc::index_height};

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

SurfacePicture::SurfacePicture(SDL_Window* window) : window_(window) {
#ifdef BBS_HAVE_XSHM
  shm_ = X11ShmImage::open(window);
#endif
}

SurfacePicture::~SurfacePicture() = default;

bool SurfacePicture::usable() {
  if (shm_) return true;
  SDL_Surface* s = SDL_GetWindowSurface(window_);
  if (!s) return false;
  const Uint32 f = s->format->format;
  return f == SDL_PIXELFORMAT_RGB888 || f == SDL_PIXELFORMAT_ARGB8888;
}

void SurfacePicture::draw(const pc::FrameInputs& inputs, pc::RenderOptions options,
                          pc::RowBand lines) {
  if (shm_) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    std::uint32_t* pixels = shm_->pixels(w, h);
    if (pixels) {
      const std::uint64_t id = shm_->generation();
      const bool whole = drawn_ != id;
      const SDL_Rect area = draw_into(inputs, options, whole ? all_lines : lines, whole, pixels,
                                      shm_->pitch_px(), w, h);
      if (area.h > 0) shm_->show(area);
      drawn_ = id;
      return;
    }
    // No shared memory of that size: SDL's window surface from now on.
    shm_.reset();
    drawn_ = 0;
  }
  SDL_Surface* s = SDL_GetWindowSurface(window_);
  if (!s) return;
  // A new surface, or the old one at another size, is drawn whole.
  const auto id = reinterpret_cast<std::uintptr_t>(s) ^
                  (static_cast<std::uint64_t>(static_cast<std::uint32_t>(s->w)) << 32) ^
                  static_cast<std::uint32_t>(s->h);
  const bool whole = drawn_ != id;
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
  const SDL_Rect area = draw_into(
      inputs, options, whole ? all_lines : lines, whole, static_cast<std::uint32_t*>(s->pixels),
      static_cast<std::size_t>(s->pitch) / sizeof(std::uint32_t), s->w, s->h);
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  if (area.h == 0) return;
  if (whole) {
    SDL_UpdateWindowSurface(window_);
    drawn_ = id;
  } else if (!send_direct(s, area)) {
    SDL_UpdateWindowSurfaceRects(window_, &area, 1);
  }
}

SDL_Rect SurfacePicture::draw_into(const pc::FrameInputs& inputs, pc::RenderOptions options,
                                   pc::RowBand lines, bool whole, std::uint32_t* pixels,
                                   std::size_t pitch_px, int w, int h) {
  const SDL_Rect place = picture_place(w, h);
  const pc::RowBand rows = pc::rows_showing(lines, place.h);
  if (rows.count == 0) return {0, 0, 0, 0};
  if (whole && (place.w != w || place.h != h))  // the bars
    for (int y = 0; y < h; ++y)
      std::fill_n(pixels + static_cast<std::size_t>(y) * pitch_px, w, std::uint32_t{0});
  pc::render_scaled(inputs, options, place.w, place.h, rows,
                    pixels + static_cast<std::size_t>(place.y + rows.first) * pitch_px +
                        static_cast<std::size_t>(place.x),
                    pitch_px);
  if (whole) return {0, 0, w, h};
  return {place.x, place.y + rows.first, place.w, rows.count};
}

void SurfacePicture::redraw(const pc::FrameInputs& inputs, pc::RenderOptions options) {
  drawn_ = 0;
  draw(inputs, options, all_lines);
}

}  // namespace hosts::window
