// Reading an input file whole, within a size that fits its kind: every
// file a program or tool reads comes through here, so an endless one
// (/dev/zero, a FIFO that never ends) or a directory is refused at once
// instead of filling memory.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace pc {

// Sizes for the kinds of input read whole.
inline constexpr std::size_t kib = 1024;
inline constexpr std::size_t mib = 1024 * kib;

// Reads all of `path` into `bytes`, refusing a directory and anything
// longer than `max_bytes` (found while reading: at most max_bytes + 1 bytes
// are read).  False with the reason in `error` ("it is a directory", "it is
// larger than 1 MiB", the system's reason); `open_failed` tells a file that
// could not be opened at all.  FIFOs and devices are read like files, within
// the same limit.
bool read_input_file(const std::filesystem::path& path, std::size_t max_bytes, std::string& bytes,
                     std::string* error, bool* open_failed = nullptr);

// "1 MiB", "64 KiB", "4000 bytes".
std::string size_words(std::size_t bytes);

}  // namespace pc
