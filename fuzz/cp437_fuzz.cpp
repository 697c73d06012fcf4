// The CP437 <-> UTF-8 conversions on arbitrary bytes.
//
// Checked on every input:
// - from_utf8 accepts exactly the well-formed UTF-8 of the Unicode standard
//   (its table of well-formed byte sequences, checked here independently);
// - what it gives has one CP437 byte per code point;
// - any CP437 bytes survive to_utf8 then from_utf8 unchanged (so the input
//   read as CP437, and the decoded result, both round-trip).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "pc/cp437.h"

namespace {

// Counts the code points of well-formed UTF-8, or returns -1.  Follows the
// standard's table: each lead byte range with the range of its second byte.
long well_formed_code_points(const std::uint8_t* s, std::size_t n) {
  long count = 0;
  std::size_t i = 0;
  while (i < n) {
    const std::uint8_t b = s[i];
    int len;
    std::uint8_t lo = 0x80, hi = 0xBF;
    if (b <= 0x7F) {
      len = 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
      len = 2;
    } else if (b == 0xE0) {
      len = 3, lo = 0xA0;
    } else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) {
      len = 3;
    } else if (b == 0xED) {
      len = 3, hi = 0x9F;
    } else if (b == 0xF0) {
      len = 4, lo = 0x90;
    } else if (b >= 0xF1 && b <= 0xF3) {
      len = 4;
    } else if (b == 0xF4) {
      len = 4, hi = 0x8F;
    } else {
      return -1;
    }
    if (i + len > n) return -1;
    if (len > 1 && (s[i + 1] < lo || s[i + 1] > hi)) return -1;
    for (int k = 2; k < len; ++k)
      if (s[i + k] < 0x80 || s[i + k] > 0xBF) return -1;
    i += len;
    ++count;
  }
  return count;
}

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const long code_points = well_formed_code_points(data, size);
  const auto decoded = pc::cp437::from_utf8(bytes, '?');
  check(decoded.has_value() == (code_points >= 0));
  if (decoded) {
    check(static_cast<long>(decoded->size()) == code_points);
    const auto again = pc::cp437::from_utf8(pc::cp437::to_utf8(*decoded));
    check(again && *again == *decoded);
  }

  const std::string utf8 = pc::cp437::to_utf8(bytes);
  check(well_formed_code_points(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size()) ==
        static_cast<long>(size));
  const auto back = pc::cp437::from_utf8(utf8);
  check(back && *back == bytes);
  return 0;
}
