// An audio output that records into a WAV file and follows program time:
// for every span of program time that passes it pulls exactly that many
// samples, so a recording is as long as the run's program time.
#pragma once

#include <filesystem>
#include <memory>

#include "pc/host.h"

namespace hosts::audio {

// Returns nullptr when the file cannot be created.
std::unique_ptr<pc::AudioOut> make_wav_out(const std::filesystem::path& path);

}  // namespace hosts::audio
