// libpng reports errors by a longjmp back to the setjmp of the call: the
// functions that hold a setjmp have no locals with destructors, and every
// C++ object they fill lives in their caller, so a damaged file or a failed
// write leaks nothing.
#include "png_io.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "pc/dir_files.h"
#include "pc/input_file.h"
#include "platform/c_file.h"
#include "platform/utf8.h"

namespace introkit {

namespace {

// Converts between PNG data and IndexedImage, one palette index per pixel. Reading checks the
// signature and lets decode() pull rows from memory into a Decoded; read_indexed_png then copies
// the indices of a palette image or numbers the distinct colours of another. Writing runs encode()
// on the stream of a new file that is committed only after flush and close have succeeded. On a
// libpng error, on_png_error stores the message in a PngErrors and jumps to the setjmp in decode()
// or encode(), which then return false.
constexpr std::size_t max_png_bytes = 16 * 1024 * 1024;

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};

void set_error(std::string* error, const std::filesystem::path& path, const std::string& what) {
  if (error) *error = platform::utf8_of(path) + ": " + what;
}

// libpng's complaint, kept for the message; warnings are dropped.
struct PngErrors {
  char message[128] = "";
};
void on_png_error(png_structp png, png_const_charp message) {
  auto* e = static_cast<PngErrors*>(png_get_error_ptr(png));
  if (e) std::snprintf(e->message, sizeof e->message, "%s", message ? message : "");
  png_longjmp(png, 1);
}
void on_png_warning(png_structp, png_const_charp) {}

// The bytes of a PNG in memory, as libpng reads them.
struct MemoryReader {
  const std::uint8_t* at;
  std::size_t left;
};
void read_from_memory(png_structp png, png_bytep out, png_size_t n) {
  auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
  // png_error does not return, so the copy below runs only when all n bytes are there.
  if (n > r->left) png_error(png, "unexpected end of data");
  std::memcpy(out, r->at, n);
  r->at += n, r->left -= n;
}

// What decode() reads: the rows as libpng gives them, owned by the caller.
struct Decoded {
  std::vector<std::uint8_t> raw;
  // Pointers into raw: raw must not be resized once they are set, and a copied Decoded would still
  // point at the first one's bytes.
  std::vector<png_bytep> rows;
  int width = 0, height = 0;
  bool paletted = false;
};

// Reads the image into `d`; false after a libpng error.
bool decode(png_structp png, png_infop info, MemoryReader* reader, Decoded* d) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, reader, read_from_memory);
  // The caller has checked the 8 signature bytes and started the reader behind them, so libpng
  // must not expect them again.
  png_set_sig_bytes(png, 8);
  // A wider or taller image fails in png_read_info, before its rows are allocated; the rows below
  // thus need at most 4096 * 4096 * 3 bytes, 48 MiB.
  png_set_user_limits(png, 4096, 4096);
  png_read_info(png, info);
  d->width = static_cast<int>(png_get_image_width(png, info));
  d->height = static_cast<int>(png_get_image_height(png, info));
  const int colour_type = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
  d->paletted = colour_type == PNG_COLOR_TYPE_PALETTE;
  if (d->paletted) {
    // Unpacks small indices to a byte each without scaling, so index 3 stays 3.
    if (depth < 8) png_set_packing(png);
  } else {
    if (depth == 16) png_set_strip_16(png);
    if (colour_type == PNG_COLOR_TYPE_GRAY || colour_type == PNG_COLOR_TYPE_GRAY_ALPHA) {
      // Scales as well as unpacks: a 2-bit grey of 1 becomes 85, a 3 becomes 255.
      if (depth < 8) png_set_expand_gray_1_2_4_to_8(png);
      png_set_gray_to_rgb(png);
    }
    // Alpha is dropped, not blended: a transparent pixel counts with its stored colour.
    png_set_strip_alpha(png);
  }
  // Applies the conversions chosen above to the row size, so it must follow them and precede
  // png_get_rowbytes: a row of 320 pixels is then 320 bytes with a palette, 960 without.
  png_read_update_info(png, info);
  const std::size_t row_bytes = png_get_rowbytes(png, info);
  d->raw.resize(row_bytes * static_cast<std::size_t>(d->height));
  d->rows.resize(static_cast<std::size_t>(d->height));
  for (int y = 0; y < d->height; ++y)
    d->rows[static_cast<std::size_t>(y)] = d->raw.data() + row_bytes * static_cast<std::size_t>(y);
  png_read_image(png, d->rows.data());
  // Reads on past the last row, so data cut off before the end of the PNG also fails.
  png_read_end(png, nullptr);
  return true;
}

// Writes the image through `fp`; false after a libpng error.
bool encode(png_structp png, png_infop info, std::FILE* fp, const IndexedImage* image,
            const std::vector<png_color>* palette) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, fp);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image->width),
               static_cast<png_uint_32>(image->height), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette->data(), static_cast<int>(palette->size()));
  png_write_info(png, info);
  for (int y = 0; y < image->height; ++y)
    png_write_row(png, image->pixels.data() + static_cast<std::size_t>(y) * image->width);
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool read_indexed_png(const std::filesystem::path& path, IndexedImage& image, std::string* error) {
  std::string bytes, why;
  if (!pc::read_input_file(path, max_png_bytes, bytes, &why)) {
    set_error(error, path, "cannot read: " + why);
    return false;
  }
  return read_indexed_png(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), path,
                          image, error);
}

bool read_indexed_png(const std::uint8_t* data, std::size_t size, const std::filesystem::path& path,
                      IndexedImage& image, std::string* error) {
  if (size < 8 || png_sig_cmp(data, 0, 8) != 0) {
    set_error(error, path, "not a PNG file");
    return false;
  }
  PngErrors errors;
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, &errors, on_png_error, on_png_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_read_struct(&png, &info, nullptr);
    set_error(error, path, "out of memory");
    return false;
  }
  MemoryReader reader{data + 8, size - 8};
  Decoded d;
  const bool ok = decode(png, info, &reader, &d);
  png_colorp pal = nullptr;
  int count = 0;
  if (ok && d.paletted) png_get_PLTE(png, info, &pal, &count);
  // pal points into libpng's own memory, so it is copied before the destroy call; without a
  // palette it is null with count 0 and the copy is empty.
  std::vector<png_color> palette(pal, pal + count);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) {
    set_error(error, path, std::string("damaged PNG data (") + errors.message + ")");
    return false;
  }

  const int width = d.width, height = d.height;
  // The caller's image is overwritten from here on, and the failure at the 257th colour leaves it
  // partly filled, so its contents count only after a true result.
  image.width = width;
  image.height = height;
  image.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  image.palette.clear();
  if (d.paletted) {
    for (const png_color& c : palette) image.palette.push_back({c.red, c.green, c.blue});
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x)
        image.pixels[static_cast<std::size_t>(y) * width + x] = d.rows[y][x];
    }
    return true;
  }
  std::map<std::uint32_t, int> seen;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const png_byte* p = d.rows[y] + 3 * x;
      std::uint32_t key = static_cast<std::uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
      auto it = seen.find(key);
      if (it == seen.end()) {
        // Tested before a new colour is added, so the highest index is 255 and fits a byte.
        if (seen.size() == 256) {
          set_error(error, path,
                    "more than 256 colours (the 257th appears at x " + std::to_string(x) + ", y " +
                        std::to_string(y) + ")");
          return false;
        }
        // The size before the insertion is the new index and also the place push_back gives the
        // colour: pixels red, blue, red become 0, 1, 0 with the palette red, blue.
        it = seen.emplace(key, static_cast<int>(seen.size())).first;
        image.palette.push_back({p[0], p[1], p[2]});
      }
      image.pixels[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(it->second);
    }
  }
  return true;
}

bool write_indexed_png(const std::filesystem::path& path, const IndexedImage& image,
                       std::string* error) {
  std::vector<png_color> palette;
  for (const auto& c : image.palette) palette.push_back(png_color{c[0], c[1], c[2]});
  // PNG demands at least one palette entry.
  if (palette.empty()) palette.push_back(png_color{0, 0, 0});
  // Under a temporary name, renamed when whole: a failure leaves what stood
  // at the name as it was.
  const pc::HeldDir dir(path.parent_path());
  pc::NewFile out;
  if (pc::FileError e = out.create(dir, platform::utf8_of(path.filename()))) {
    set_error(error, path, "cannot create: " + e.reason);
    return false;
  }
  std::unique_ptr<std::FILE, FileCloser> fp(out.open_stream());
  if (!fp) {
    set_error(error, path, std::string("cannot create: ") + std::strerror(errno));
    return false;
  }
  PngErrors errors;
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, on_png_error, on_png_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    set_error(error, path, "out of memory");
    return false;
  }
  const bool ok = encode(png, info, fp.get(), &image, &palette);
  png_destroy_write_struct(&png, &info);
  // Cleared so that an old errno is not reported as the reason for this failure.
  errno = 0;
  const bool flushed = ok && std::fflush(fp.get()) == 0 && !std::ferror(fp.get());
  // Saved because fclose may set errno again; a flush error takes precedence in the message.
  const int flush_err = errno;
  // release() gives up ownership, or the deleter would close the stream a second time.
  const bool closed = std::fclose(fp.release()) == 0;
  const int err = flush_err ? flush_err : errno;
  if (!ok || !flushed || !closed) {
    set_error(error, path,
              std::string("cannot write: ") + (err ? std::strerror(err) : "write error"));
    return false;
  }
  if (pc::FileError e = out.commit()) {
    set_error(error, path, "cannot write: " + e.reason);
    return false;
  }
  return true;
}

}  // namespace introkit
