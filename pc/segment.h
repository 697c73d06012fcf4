// A real-mode 64 KiB segment of memory.  Offsets are 16-bit, so every access
// wraps at 65536 and nothing can reach outside the buffer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pc {

class Segment {
 public:
  static constexpr std::size_t size = 65536;

  std::uint8_t& operator[](std::uint16_t offset) { return bytes_[offset]; }
  std::uint8_t operator[](std::uint16_t offset) const { return bytes_[offset]; }

  std::uint16_t word(std::uint16_t offset) const {
    return static_cast<std::uint16_t>(bytes_[offset] |
                                      bytes_[static_cast<std::uint16_t>(offset + 1)] << 8);
  }
  void set_word(std::uint16_t offset, std::uint16_t v) {
    bytes_[offset] = static_cast<std::uint8_t>(v);
    bytes_[static_cast<std::uint16_t>(offset + 1)] = static_cast<std::uint8_t>(v >> 8);
  }

  // Byte-by-byte copies with wrapping offsets, in ascending order.
  void write(std::uint16_t offset, const std::uint8_t* src, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) bytes_[static_cast<std::uint16_t>(offset + i)] = src[i];
  }
  void read(std::uint16_t offset, std::uint8_t* dst, std::size_t n) const {
    for (std::size_t i = 0; i < n; ++i) dst[i] = bytes_[static_cast<std::uint16_t>(offset + i)];
  }
  void fill(std::uint8_t v) { bytes_.fill(v); }

  const std::uint8_t* data() const { return bytes_.data(); }
  std::uint8_t* data() { return bytes_.data(); }

 private:
  std::array<std::uint8_t, size> bytes_{};
};

}  // namespace pc
