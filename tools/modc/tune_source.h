// Reading a tune source (see content/tunes/FORMAT.md) into a Song.
#pragma once

#include <stdexcept>
#include <string>

#include "tools/modc/song.h"

namespace modc {

struct SourceError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Throws SourceError("FILE:LINE: what") on the first fault.
Song parse_tune(const std::string& text, const std::string& file_name);

// The ProTracker period of a note name ("C-1" .. "B-3", "C#2"), or 0.
std::uint16_t note_period(const std::string& note);

}  // namespace modc
