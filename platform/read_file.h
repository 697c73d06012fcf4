// Reading an input file whole, within a limit.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/wait.h"

namespace platform {

enum class ReadStatus {
  ok,
  cannot_open,  // err says why
  directory,
  not_a_file,  // a FIFO, device or socket where only a file is read
  too_big,     // longer than the limit (found while reading)
  failed,      // a read failed; err says why
  timed_out,   // a stream that had not ended by its deadline
};

struct ReadOutcome {
  ReadStatus status = ReadStatus::ok;
  int err = 0;                 // an errno value
  const char* kind = nullptr;  // what a not_a_file is: "FIFO", "device", "socket"
};

// Reads all of `path` into `bytes`: at most max_bytes + 1 bytes are read.
// A directory is refused; so is a FIFO, a device or a socket (not_a_file),
// without waiting on it, unless `stream_until` is given: then such a stream
// is read until its end, which must come by then (a FIFO that nothing has
// opened for writing is waited on too).
ReadOutcome read_whole_file(const std::filesystem::path& path, std::size_t max_bytes,
                            std::string& bytes, std::optional<Deadline> stream_until = {});

}  // namespace platform
