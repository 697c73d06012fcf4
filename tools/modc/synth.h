// Sample synthesis for the module compiler.  Samples are made at the rate a
// MOD sample plays at note C-2 (period 428 on a PAL Amiga clock), so a tone
// whose cycle is 32 samples sounds as C in the octave of middle C when
// played at C-2 (a little flat; finetune +1 mends it).
//
// Tones: one waveform (saw, square, pulse25, pulse12, triangle, sine),
// optionally with a second one at a whole-number frequency ratio, through a
// one-pole low-pass filter whose cutoff sweeps over the attack and decay, an
// envelope (linear attack, exponential decay to the sustain level) and, when
// the sustain level is above zero, a one-cycle loop at that level.
// Drums: kick (a falling sine with a click), snare (noise and a tone), hat
// and openhat (high-passed noise), no loop.
#pragma once

#include <map>
#include <string>

#include "tools/modc/song.h"

namespace modc {

inline constexpr double sample_rate_hz = 7093789.2 / (2 * 428);

// Throws std::runtime_error naming the bad parameter.
SampleData synthesise(const SampleSpec& spec);

}  // namespace modc
