/*
 * Works out from a module's header alone how long the complete file has to be, by adding up
 * header, patterns and sample data, and gives 0 at the first header field that fails its check.
 */
#include "sound/mod_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace sound {

std::size_t mod_required_bytes(std::span<const std::uint8_t> file) {
  if (file.size() < mod_header_bytes) return 0;
  constexpr std::array<std::string_view, 4> tags = {"M.K.", "M!K!", "FLT4", "4CHN"};
  const std::string_view tag(reinterpret_cast<const char*>(file.data()) + 1080, 4);
  if (std::find(tags.begin(), tags.end(), tag) == tags.end()) return 0;

  const std::uint8_t song_length = file[950];
  if (song_length == 0 || song_length > 128) return 0;
  // Every pattern named in the order list is stored, up to the highest one.
  const std::uint8_t* orders = file.data() + 952;
  // All 128 entries count, even those past song_length, so a pattern named only there still adds
  // its 1024 bytes.
  const std::uint8_t highest = *std::max_element(orders, orders + 128);
  if (highest >= 128) return 0;

  std::size_t samples = 0;
  for (int i = 0; i < 31; ++i) {
    const std::uint8_t* h = file.data() + 20 + i * 30;
    // Lengths are big-endian counts of 16-bit words: bytes 0x01, 0x02 give 258 words, so 516
    // bytes.
    samples += 2u * ((std::size_t{h[22]} << 8) | h[23]);
  }
  return mod_header_bytes + (std::size_t{highest} + 1) * mod_pattern_bytes + samples;
}

}  // namespace sound
