// The checks the kit makes on a module file before it hands the bytes to the
// decoder.  The kit plays 31-instrument, 4-channel MOD modules: the header
// carries a 4-channel tag ("M.K.", "M!K!", "FLT4" or "4CHN") at offset 1080,
// and the file holds every pattern the order list can reach and every sample
// the instrument table declares.  A file cut short is refused, as DOS would
// refuse to read past its end, even though the decoder could play what is
// there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace sound {

inline constexpr std::size_t mod_header_bytes = 1084;
inline constexpr std::size_t mod_pattern_bytes = 64 * 4 * 4;

// The bytes a complete module with this header needs, or 0 when the header
// is not that of a 4-channel MOD module.
std::size_t mod_required_bytes(std::span<const std::uint8_t> file);

}  // namespace sound
