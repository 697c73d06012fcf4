// Reading an input file whole, within a size that fits its kind: every
// file a program or tool reads comes through here, so an endless one
// (/dev/zero, a FIFO that never ends) or a directory is refused at once
// instead of filling memory or waiting.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace pc {

// Sizes for the kinds of input read whole.
inline constexpr std::size_t kib = 1024;
inline constexpr std::size_t mib = 1024 * kib;

// How long an input that is a stream (a pipe, a FIFO, a device) is read for,
// where a stream is allowed: all of it must have come by then.
inline constexpr int input_stream_deadline_ms = 10'000;

// Reads all of `path` into `bytes`, refusing anything longer than
// `max_bytes` (found while reading: at most max_bytes + 1 bytes are read)
// and anything but a plain file: a directory, a FIFO, a device or a socket
// is refused without waiting on it.  False with the reason in `error` ("it
// is a directory", "it is a FIFO, not a file", "it is larger than 1 MiB",
// the system's reason); `open_failed` tells a file that could not be opened
// at all.
bool read_input_file(const std::filesystem::path& path, std::size_t max_bytes, std::string& bytes,
                     std::string* error, bool* open_failed = nullptr);

// The same, but a stream (a pipe, a FIFO, a device) is read too, until its
// end, within the same limit and input_stream_deadline_ms; it is opened
// without waiting for a writer.
bool read_input_or_stream(const std::filesystem::path& path, std::size_t max_bytes,
                          std::string& bytes, std::string* error);

// "1 MiB", "64 KiB", "4000 bytes".
std::string size_words(std::size_t bytes);

}  // namespace pc
