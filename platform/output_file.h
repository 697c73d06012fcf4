// An output file named by the user: a file, or a FIFO or device that takes a
// stream.  Opening never waits (a FIFO nobody reads is refused).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/byte_channel.h"
#include "platform/handle.h"

namespace platform {

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // Made or emptied.  False with the reason ("it is a FIFO that nothing
  // reads", "not a file", the system's reason).
  bool open(const std::filesystem::path& path, std::string* error);
  bool is_open() const { return handle_ != no_handle; }
  // A file, written at places; else a stream, written in order.
  bool seekable() const { return seekable_; }

  // Writes at `offset` of a file: the bytes written, or -1 with errno set.
  long write_at(std::uint64_t offset, const void* data, std::size_t n);
  // Cuts a file to `size` bytes; false with errno set.
  bool truncate(std::uint64_t size);
  // The stream, for writing in order.
  ByteChannel stream() const { return ByteChannel(no_handle, handle_, false); }
  // An errno value, or 0.
  int close();

 private:
  Handle handle_ = no_handle;
  bool seekable_ = false;
};

// Appends `bytes` to the file at `path` (made when missing, never through a
// link at the name) in one write; false when it cannot.
bool append_to_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace platform
