// An output file named by the user: a file, or a FIFO or device that takes a
// stream.  Opening never waits (a FIFO nobody reads is refused).  A file is
// written as every output file is (platform/dir_files.h): under a temporary
// name beside its own, renamed when closed whole, so an earlier file of the
// name stays as it was until then and a link at the name is replaced, never
// written through.  A FIFO or device at the name (links followed), or any
// name under /dev or /proc (/dev/stdout), is written in place as a stream.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/byte_channel.h"
#include "platform/dir_files.h"
#include "platform/handle.h"

namespace platform {

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // Made (a stream: opened).  False with the reason ("it is a FIFO that
  // nothing reads", "not a file", the system's reason).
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
  // Closes a complete output: a file takes its name.  An errno value, or 0.
  int close();
  // Closes an output a write failed on: a file is kept as NAME.partial
  // beside its name (the name it is kept under is returned; empty for a
  // stream or when nothing is kept).
  std::string close_unfinished();

 private:
  Handle handle_ = no_handle;
  bool seekable_ = false;
  std::unique_ptr<NewFile> file_;  // a file's, while it is written
};

// Appends `bytes` to the plain file at `path` (made when missing) in one
// write: never through a symbolic link at the name (ELOOP), never waiting on
// a FIFO (ENXIO) or writing to one or a device (EINVAL).  An errno value, or 0.
int append_to_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace platform
