// Writing a Song and its samples as a 31-instrument, 4-channel ProTracker
// module ("M.K.").
#pragma once

#include <cstdint>
#include <vector>

#include "tools/modc/song.h"

namespace modc {

std::vector<std::uint8_t> write_mod(const Song& song, const std::vector<SampleData>& samples);

}  // namespace modc
