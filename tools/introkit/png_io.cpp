#include "png_io.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

namespace introkit {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};

void set_error(std::string* error, const std::filesystem::path& path, const std::string& what) {
  if (error) *error = path.string() + ": " + what;
}

struct Reader {
  const std::uint8_t* at;
  std::size_t left;
};

void read_bytes(png_structp png, png_bytep out, png_size_t count) {
  auto* r = static_cast<Reader*>(png_get_io_ptr(png));
  if (count > r->left) png_error(png, "unexpected end of data");
  std::memcpy(out, r->at, count);
  r->at += count, r->left -= count;
}

}  // namespace

bool read_indexed_png(const std::filesystem::path& path, IndexedImage& image, std::string* error) {
  std::unique_ptr<std::FILE, FileCloser> fp(std::fopen(path.c_str(), "rb"));
  if (!fp) {
    set_error(error, path, "cannot open");
    return false;
  }
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[65536];
  while (std::size_t n = std::fread(chunk, 1, sizeof chunk, fp.get()))
    bytes.insert(bytes.end(), chunk, chunk + n);
  if (std::ferror(fp.get())) {
    set_error(error, path, "cannot read");
    return false;
  }
  return read_indexed_png(bytes.data(), bytes.size(), path, image, error);
}

bool read_indexed_png(const std::uint8_t* data, std::size_t size, const std::filesystem::path& path,
                      IndexedImage& image, std::string* error) {
  if (size < 8 || png_sig_cmp(data, 0, 8) != 0) {
    set_error(error, path, "not a PNG file");
    return false;
  }
  Reader reader{data + 8, size - 8};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_read_struct(&png, &info, nullptr);
    set_error(error, path, "out of memory");
    return false;
  }
  std::vector<png_bytep> rows;
  std::vector<std::uint8_t> raw;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    set_error(error, path, "damaged PNG data");
    return false;
  }
  png_set_read_fn(png, &reader, read_bytes);
  png_set_sig_bytes(png, 8);
  png_read_info(png, info);
  int width = static_cast<int>(png_get_image_width(png, info));
  int height = static_cast<int>(png_get_image_height(png, info));
  int colour_type = png_get_color_type(png, info);
  int depth = png_get_bit_depth(png, info);
  bool paletted = colour_type == PNG_COLOR_TYPE_PALETTE;
  if (paletted) {
    if (depth < 8) png_set_packing(png);
  } else {
    if (depth == 16) png_set_strip_16(png);
    if (colour_type == PNG_COLOR_TYPE_GRAY || colour_type == PNG_COLOR_TYPE_GRAY_ALPHA) {
      if (depth < 8) png_set_expand_gray_1_2_4_to_8(png);
      png_set_gray_to_rgb(png);
    }
    png_set_strip_alpha(png);
  }
  png_read_update_info(png, info);
  std::size_t row_bytes = png_get_rowbytes(png, info);
  raw.resize(row_bytes * static_cast<std::size_t>(height));
  rows.resize(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y)
    rows[static_cast<std::size_t>(y)] = raw.data() + row_bytes * static_cast<std::size_t>(y);
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);

  image.width = width;
  image.height = height;
  image.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  image.palette.clear();
  if (paletted) {
    png_colorp pal = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &pal, &count);
    for (int i = 0; i < count; ++i)
      image.palette.push_back({pal[i].red, pal[i].green, pal[i].blue});
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x)
        image.pixels[static_cast<std::size_t>(y) * width + x] = rows[y][x];
    }
  } else {
    std::map<std::uint32_t, int> seen;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const png_byte* p = rows[y] + 3 * x;
        std::uint32_t key = static_cast<std::uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
        auto it = seen.find(key);
        if (it == seen.end()) {
          if (seen.size() == 256) {
            png_destroy_read_struct(&png, &info, nullptr);
            set_error(error, path,
                      "more than 256 colours (the 257th appears at x " + std::to_string(x) +
                          ", y " + std::to_string(y) + ")");
            return false;
          }
          it = seen.emplace(key, static_cast<int>(seen.size())).first;
          image.palette.push_back({p[0], p[1], p[2]});
        }
        image.pixels[static_cast<std::size_t>(y) * width + x] =
            static_cast<std::uint8_t>(it->second);
      }
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

bool write_indexed_png(const std::filesystem::path& path, const IndexedImage& image,
                       std::string* error) {
  std::unique_ptr<std::FILE, FileCloser> fp(std::fopen(path.c_str(), "wb"));
  if (!fp) {
    set_error(error, path, "cannot create");
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    set_error(error, path, "out of memory");
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    set_error(error, path, "write error");
    return false;
  }
  png_init_io(png, fp.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> pal;
  for (const auto& c : image.palette) pal.push_back(png_color{c[0], c[1], c[2]});
  if (pal.empty()) pal.push_back(png_color{0, 0, 0});
  png_set_PLTE(png, info, pal.data(), static_cast<int>(pal.size()));
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    png_write_row(png, image.pixels.data() + static_cast<std::size_t>(y) * image.width);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (std::fflush(fp.get()) != 0) {
    set_error(error, path, "write error");
    return false;
  }
  return true;
}

}  // namespace introkit
