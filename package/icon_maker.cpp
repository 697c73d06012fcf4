// icon_maker: a square icon from a part of a rendered screen.
//   icon_maker SCREEN.png X Y W H SIZE OUT.png
// Takes the W x H rectangle at X, Y of the screen and scales it to fit a
// SIZE x SIZE square, centred on black, by averaging (each output pixel is
// the mean of the source pixels it covers, weighted by how much of each it
// covers), so that small icons keep the screen's colours instead of
// aliasing its text.  The corners are rounded off with a soft edge.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "icon_maker: %s\n", why.c_str());
  std::exit(2);
}

int number(const char* s) {
  char* end = nullptr;
  long v = std::strtol(s, &end, 10);
  if (*s == '\0' || *end != '\0' || v < 0 || v > 100000) fail(std::string("bad number ") + s);
  return static_cast<int>(v);
}

// How much of the source span [lo, hi) falls into source pixel `s`.
double overlap(double lo, double hi, int s) {
  return std::max(0.0, std::min(hi, s + 1.0) - std::max(lo, static_cast<double>(s)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 8) fail("usage: icon_maker SCREEN.png X Y W H SIZE OUT.png");
  const int x0 = number(argv[2]), y0 = number(argv[3]), rw = number(argv[4]), rh = number(argv[5]),
            size = number(argv[6]);
  const char* out_file = argv[7];
  if (rw == 0 || rh == 0 || size == 0) fail("the rectangle and the icon need a size");

  png_image in{};
  in.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&in, argv[1])) fail(std::string(argv[1]) + ": " + in.message);
  in.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> src(PNG_IMAGE_SIZE(in));
  if (!png_image_finish_read(&in, nullptr, src.data(), 0, nullptr))
    fail(std::string(argv[1]) + ": " + in.message);
  const int w = static_cast<int>(in.width), h = static_cast<int>(in.height);
  if (x0 + rw > w || y0 + rh > h) fail("the rectangle lies outside the screen");

  // Source pixels per icon pixel, and where the rectangle's scaled picture starts.
  const double step = static_cast<double>(std::max(rw, rh)) / size;
  const double left = (size - rw / step) / 2, top = (size - rh / step) / 2;
  const double radius = size * 0.125;  // of the rounded corners
  std::vector<unsigned char> out(static_cast<std::size_t>(size) * size * 4);
  for (int oy = 0; oy < size; ++oy) {
    for (int ox = 0; ox < size; ++ox) {
      // The icon pixel's span in the screen, cut to the rectangle.
      const double lx = std::max<double>(x0, x0 + (ox - left) * step);
      const double hx = std::min<double>(x0 + rw, x0 + (ox + 1 - left) * step);
      const double ly = std::max<double>(y0, y0 + (oy - top) * step);
      const double hy = std::min<double>(y0 + rh, y0 + (oy + 1 - top) * step);
      double sum[3] = {0, 0, 0}, weight = 0;
      for (int sy = static_cast<int>(ly); sy < static_cast<int>(std::ceil(hy)); ++sy) {
        const double wy = overlap(ly, hy, sy);
        for (int sx = static_cast<int>(lx); sx < static_cast<int>(std::ceil(hx)); ++sx) {
          const double wxy = wy * overlap(lx, hx, sx);
          const unsigned char* p = &src[(static_cast<std::size_t>(sy) * w + sx) * 3];
          for (int c = 0; c < 3; ++c) sum[c] += wxy * p[c];
          weight += wxy;
        }
      }
      // Distance outside the rounded square's inner corner square, for the edge's alpha.
      const double cx = std::max({0.0, radius - (ox + 0.5), (ox + 0.5) - (size - radius)});
      const double cy = std::max({0.0, radius - (oy + 0.5), (oy + 0.5) - (size - radius)});
      const double alpha = std::clamp(radius + 0.5 - std::hypot(cx, cy), 0.0, 1.0);
      unsigned char* q = &out[(static_cast<std::size_t>(oy) * size + ox) * 4];
      // Black outside the rectangle; a pixel partly over its edge fades to black.
      const double cover = weight / (step * step);
      for (int c = 0; c < 3; ++c)
        q[c] = weight > 0 ? static_cast<unsigned char>(std::lround(sum[c] / weight * cover)) : 0;
      q[3] = static_cast<unsigned char>(std::lround(alpha * 255));
    }
  }

  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  img.width = static_cast<png_uint_32>(size);
  img.height = static_cast<png_uint_32>(size);
  img.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&img, out_file, 0, out.data(), 0, nullptr))
    fail(std::string(out_file) + ": " + img.message);
  return 0;
}
