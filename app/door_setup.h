// The command line of a run as a BBS door: the drop file read and checked
// (or, with --door-socket and no drop file, the caller made up from the
// options and the door directory's node counter), the run's folder made in
// the door directory, and what a door implies for the rest of the run (the
// door host, no sound device, the real clock).  Everything is checked
// before the program starts; a refusal is also written to door.log and,
// where the line to the caller is known, told to the caller.
#pragma once

#include "app/options.h"

namespace app {

// Reads o.given.door (when set) into o.host.door; throws UsageError.
void set_up_door(RunOptions& o);

// Removes the run's folder again when nothing was written in it (a run
// that never started).
void drop_empty_run_dir(const RunOptions& o);

}  // namespace app
