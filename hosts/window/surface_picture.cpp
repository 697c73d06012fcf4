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

constexpr pc::RowBand all_lines{0, pc::index_height};

bool SurfacePicture::send_direct(SDL_Surface* s, const SDL_Rect& area) {
#ifdef BBS_HAVE_X11
  // SDL's own update waits for the server's reply to each image: a small
  // band goes over the connection without it.  Large bands go through
  // SDL's shared memory, which needs that wait.
  if (static_cast<std::size_t>(area.w) * static_cast<std::size_t>(area.h) * 4 >
      X11ShmImage::direct_band_bytes)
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
      const bool whole = drawn_generation_ != id;
      const SDL_Rect area = draw_into(inputs, options, whole ? all_lines : lines, whole, pixels,
                                      shm_->pitch_px(), w, h);
      if (area.h > 0) shm_->show(area);
      drawn_generation_ = id;
      return;
    }
    // No shared memory of that size: SDL's window surface from now on.
    shm_.reset();
  }
  SDL_Surface* s = SDL_GetWindowSurface(window_);
  if (!s) return;
  // A new surface, or the old one at another size, is drawn whole.
  const bool whole = s != drawn_surface_ || s->w != drawn_w_ || s->h != drawn_h_;
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
  const SDL_Rect area = draw_into(
      inputs, options, whole ? all_lines : lines, whole, static_cast<std::uint32_t*>(s->pixels),
      static_cast<std::size_t>(s->pitch) / sizeof(std::uint32_t), s->w, s->h);
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  if (area.h == 0) return;
  if (whole) {
    SDL_UpdateWindowSurface(window_);
    drawn_surface_ = s;
    drawn_w_ = s->w;
    drawn_h_ = s->h;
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
  std::uint32_t* first = pixels + static_cast<std::size_t>(place.y + rows.first) * pitch_px +
                         static_cast<std::size_t>(place.x);
  const auto width = static_cast<std::size_t>(place.w);
  // A band of text small enough to go over the connection goes as only the
  // part of it that changed (a few cells of a shimmering prompt, not whole
  // rows): the rows as they were are kept to be compared.  (Mode 13h's
  // small bands, a scroller's, change from edge to edge.)
  const bool narrow =
      !whole && inputs.mode == pc::VideoMode::text80x25 &&
      width * static_cast<std::size_t>(rows.count) * 4 <= X11ShmImage::direct_band_bytes;
  if (narrow) {
    before_.resize(width * static_cast<std::size_t>(rows.count));
    for (int y = 0; y < rows.count; ++y)
      std::copy_n(first + static_cast<std::size_t>(y) * pitch_px, width,
                  before_.data() + static_cast<std::size_t>(y) * width);
  }
  pc::render_scaled(inputs, options, place.w, place.h, rows, first, pitch_px);
  if (whole) return {0, 0, w, h};
  SDL_Rect area{place.x, place.y + rows.first, place.w, rows.count};
  if (!narrow) return area;
  int left = place.w, right = 0, top = rows.count, bottom = 0;
  for (int y = 0; y < rows.count; ++y) {
    const std::uint32_t* now = first + static_cast<std::size_t>(y) * pitch_px;
    const std::uint32_t* was = before_.data() + static_cast<std::size_t>(y) * width;
    int x0 = 0;
    while (x0 < place.w && now[x0] == was[x0]) ++x0;
    if (x0 == place.w) continue;
    int x1 = place.w;
    while (now[x1 - 1] == was[x1 - 1]) --x1;
    left = std::min(left, x0);
    right = std::max(right, x1);
    top = std::min(top, y);
    bottom = y + 1;
  }
  if (bottom == 0) return {0, 0, 0, 0};  // the same pixels
  return {area.x + left, area.y + top, right - left, bottom - top};
}

void SurfacePicture::redraw(const pc::FrameInputs& inputs, pc::RenderOptions options) {
  drawn_generation_ = 0;
  drawn_surface_ = nullptr;
  draw(inputs, options, all_lines);
}

}  // namespace hosts::window
