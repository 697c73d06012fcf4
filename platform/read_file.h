// Reading an input file whole, within a limit.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace platform {

enum class ReadStatus {
  ok,
  cannot_open,  // err says why
  directory,
  not_a_file,  // a FIFO, device or socket where only a file is read
  too_big,     // longer than the limit (found while reading)
  failed,      // a read failed; err says why
};

struct ReadOutcome {
  ReadStatus status = ReadStatus::ok;
  int err = 0;  // an errno value
};

// Reads all of `path` into `bytes`: at most max_bytes + 1 bytes are read.
// A directory is refused; FIFOs and devices are read like files, within the
// same limit.
ReadOutcome read_whole_file(const std::filesystem::path& path, std::size_t max_bytes,
                            std::string& bytes);

}  // namespace platform
