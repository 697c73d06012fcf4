// The window's pixels in memory shared with a local X server (MIT-SHM), in
// place of SDL's window surface: SDL waits for the server's reply to each
// picture it sends that way, a wake-up of its own for every frame.  Here a
// picture is sent without waiting; the server's note that it has read it
// comes back as an event, taken in with the display's other events when the
// host next looks, and the pixels are written again only once it has come
// (waiting for it then only if it has not).
#pragma once

#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace hosts::window {

class X11ShmImage {
 public:
  // A band of up to this many bytes goes over the connection as an image of
  // its own, which needs no reply: a cursor's blink, a shimmering row.
  static constexpr std::size_t direct_band_bytes = 256 * 1024;

  // Null when the window is not on a local X server with MIT-SHM and 32-bit
  // 0RGB pixels.
  static std::unique_ptr<X11ShmImage> open(SDL_Window* window);
  ~X11ShmImage();
  X11ShmImage(const X11ShmImage&) = delete;
  X11ShmImage& operator=(const X11ShmImage&) = delete;

  // Pixels of the window's size, to be written: made anew (unset) when the
  // size changed, and not read by the server any more.  Null when no
  // shared memory of that size can be had.
  std::uint32_t* pixels(int width, int height);
  std::size_t pitch_px() const { return static_cast<std::size_t>(width_); }
  // A serial number that changes with each new set of pixels.
  std::uint64_t generation() const { return generation_; }
  // Sends the pixels of `area` to the window: a small band as an image
  // over the connection (no reply), a larger one through the shared memory.
  void show(const SDL_Rect& area);

 private:
  struct X;  // the X11 parts
  explicit X11ShmImage(std::unique_ptr<X> x);
  void release();
  void wait_until_read();

  std::unique_ptr<X> x_;
  int width_ = 0, height_ = 0;
  std::uint64_t generation_ = 0;
};

}  // namespace hosts::window
