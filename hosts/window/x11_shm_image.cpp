#include "hosts/window/x11_shm_image.h"

#ifdef BBS_HAVE_XSHM

#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <cstring>

#include "platform/shared_memory.h"

namespace hosts::window {

struct X11ShmImage::X {
  Display* display = nullptr;
  ::Window window = 0;
  Visual* visual = nullptr;
  GC gc = nullptr;
  XShmSegmentInfo shm{};
  XImage* image = nullptr;
  bool sent = false;               // a picture sent that the server may not have read yet
  unsigned long sent_request = 0;  // the request that sent it
};

namespace {

bool attach_failed = false;
int note_attach_error(Display*, XErrorEvent*) {
  attach_failed = true;
  return 0;
}

bool is_0rgb(const Visual* v) {
  return v->red_mask == 0xFF0000 && v->green_mask == 0xFF00 && v->blue_mask == 0xFF;
}

}  // namespace

std::unique_ptr<X11ShmImage> X11ShmImage::open(SDL_Window* window) {
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (!SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return nullptr;
  Display* display = wm.info.x11.display;
  // Memory is shared only with a server on this machine.
  const char* name = XDisplayString(display);
  if (!name || (std::strncmp(name, ":", 1) != 0 && std::strncmp(name, "unix:", 5) != 0))
    return nullptr;
  if (!XShmQueryExtension(display)) return nullptr;
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, wm.info.x11.window, &attributes) || attributes.depth != 24 ||
      !is_0rgb(attributes.visual))
    return nullptr;
  auto x = std::make_unique<X>();
  x->display = display;
  x->window = wm.info.x11.window;
  x->visual = attributes.visual;
  x->gc = XCreateGC(display, x->window, 0, nullptr);
  if (!x->gc) return nullptr;
  return std::unique_ptr<X11ShmImage>(new X11ShmImage(std::move(x)));
}

X11ShmImage::X11ShmImage(std::unique_ptr<X> x) : x_(std::move(x)) {}

X11ShmImage::~X11ShmImage() {
  release();
  XFreeGC(x_->display, x_->gc);
}

void X11ShmImage::release() {
  if (!x_->image) return;
  // The server lets go of the memory after the requests sent before.
  XShmDetach(x_->display, &x_->shm);
  XFlush(x_->display);
  x_->image->data = nullptr;  // the shared memory, not the image's to free
  XDestroyImage(x_->image);
  platform::detach_shared_segment(x_->shm.shmaddr);
  x_->image = nullptr;
  x_->sent = false;
  width_ = height_ = 0;
}

std::uint32_t* X11ShmImage::pixels(int width, int height) {
  if (x_->image && width == width_ && height == height_) {
    wait_until_read();
    return reinterpret_cast<std::uint32_t*>(x_->image->data);
  }
  release();
  if (width <= 0 || height <= 0) return nullptr;
  Display* display = x_->display;
  XShmSegmentInfo& shm = x_->shm;
  XImage* image = XShmCreateImage(display, x_->visual, 24, ZPixmap, nullptr, &shm,
                                  static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (!image) return nullptr;
  if (image->bits_per_pixel != 32 || image->byte_order != LSBFirst ||
      image->bytes_per_line != width * 4) {
    XDestroyImage(image);
    return nullptr;
  }
  const auto segment = platform::make_shared_segment(
      static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(height));
  if (!segment) {
    XDestroyImage(image);
    return nullptr;
  }
  shm.shmid = segment->id;
  shm.shmaddr = static_cast<char*>(segment->address);
  image->data = shm.shmaddr;
  shm.readOnly = False;
  // A server that cannot reach the memory answers with an error, which is
  // noted here rather than ending the process; earlier requests' errors go
  // to the handler before.
  XSync(display, False);
  attach_failed = false;
  XErrorHandler before = XSetErrorHandler(note_attach_error);
  const Status attached = XShmAttach(display, &shm);
  XSync(display, False);
  XSetErrorHandler(before);
  platform::free_shared_segment_when_detached(shm.shmid);  // once both sides let go of it
  if (!attached || attach_failed) {
    image->data = nullptr;
    XDestroyImage(image);
    platform::detach_shared_segment(shm.shmaddr);
    return nullptr;
  }
  x_->image = image;
  width_ = width;
  height_ = height;
  ++generation_;
  return reinterpret_cast<std::uint32_t*>(image->data);
}

void X11ShmImage::wait_until_read() {
  if (!x_->sent) return;
  x_->sent = false;
  Display* display = x_->display;
  // The server's completion event carries the number of the request it
  // finished; it has usually come in long before the next frame.
  if (LastKnownRequestProcessed(display) >= x_->sent_request) return;
  XEventsQueued(display, QueuedAfterReading);
  if (LastKnownRequestProcessed(display) >= x_->sent_request) return;
  XSync(display, False);
}

void X11ShmImage::show(const SDL_Rect& area) {
  if (!x_->image || area.w <= 0 || area.h <= 0) return;
  Display* display = x_->display;
  const auto w = static_cast<unsigned>(area.w), h = static_cast<unsigned>(area.h);
  if (std::size_t{w} * h * 4 <= direct_band_bytes) {
    // Xlib copies the pixels into the request at once.
    XPutImage(display, x_->window, x_->gc, x_->image, area.x, area.y, area.x, area.y, w, h);
  } else {
    x_->sent_request = NextRequest(display);
    XShmPutImage(display, x_->window, x_->gc, x_->image, area.x, area.y, area.x, area.y, w, h,
                 True);
    x_->sent = true;
  }
  XFlush(display);
}

}  // namespace hosts::window

#else  // no X11 with MIT-SHM in this build

namespace hosts::window {

struct X11ShmImage::X {};

std::unique_ptr<X11ShmImage> X11ShmImage::open(SDL_Window*) {
  return nullptr;
}
X11ShmImage::~X11ShmImage() = default;
std::uint32_t* X11ShmImage::pixels(int, int) {
  return nullptr;
}
void X11ShmImage::show(const SDL_Rect&) {}

}  // namespace hosts::window

#endif
