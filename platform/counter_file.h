// A number kept in a file and counted on by every process that takes one,
// under a lock: processes that come at the same moment get numbers of
// their own (the door's node numbers).
#pragma once

#include <filesystem>
#include <string>

namespace platform {

// The number after the one `path` holds (none or no file: 1; after `max`:
// 1 again), written back; 0 with the reason in `why` when the file cannot
// be made, locked or written.  A link at the path is not followed.
int next_count(const std::filesystem::path& path, int max, std::string* why);

}  // namespace platform
