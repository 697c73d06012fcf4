// Indexed PNG images for the content tools: read (palette images, or
// true-colour and grey images of at most 256 colours) and write.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace introkit {

struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;                  // width * height palette indices
  std::vector<std::array<std::uint8_t, 3>> palette;  // 8-bit RGB, at most 256 entries
};

// Reads a PNG as an indexed image.  A palette image keeps its indices; any
// other image gets a palette of its distinct colours in order of first
// appearance.  Errors name the file (and the first pixel past 256 colours).
bool read_indexed_png(const std::filesystem::path& path, IndexedImage& image, std::string* error);
// The same from PNG bytes in memory; `path` names them in errors.
bool read_indexed_png(const std::uint8_t* data, std::size_t size, const std::filesystem::path& path,
                      IndexedImage& image, std::string* error);
bool write_indexed_png(const std::filesystem::path& path, const IndexedImage& image,
                       std::string* error);

// DAC values (6 bits) to and from 8-bit PNG values; 6 -> 8 -> 6 is exact.
inline std::uint8_t to_8bit(std::uint8_t v6) {
  return static_cast<std::uint8_t>(((v6 & 63) * 255 + 31) / 63);
}
inline std::uint8_t to_6bit(std::uint8_t v8) {
  return static_cast<std::uint8_t>((v8 * 63 + 127) / 255);
}

}  // namespace introkit
