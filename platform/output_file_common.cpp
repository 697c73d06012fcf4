// The parts of output_file.h that are the same on every system: whether an
// output is a file or a stream, and what closing it does to a file's name.
// The system calls are the backend's (backend.h, its own output_file.cpp).
#include <memory>
#include <utility>

#include "platform/backend.h"
#include "platform/output_file.h"
#include "platform/utf8.h"

namespace platform {

OutputFile::~OutputFile() {
  close();
}

bool OutputFile::open(const std::filesystem::path& path, std::string* error) {
  close();
  if (backend::names_a_stream(path)) {
    handle_ = backend::open_stream(path, &seekable_, error);
    return handle_ != no_handle;
  }
  auto file = std::make_unique<NewFile>();
  const HeldDir dir(path.parent_path());
  if (const FileError e = file->create(dir, utf8_of(path.filename()))) {
    if (error) *error = e.reason;
    return false;
  }
  handle_ = file->handle_;
  seekable_ = true;
  file_ = std::move(file);
  return true;
}

int OutputFile::close() {
  const Handle handle = std::exchange(handle_, no_handle);
  if (handle == no_handle) return 0;
  if (file_) {
    const FileError e = file_->commit();  // closes it
    file_.reset();
    return e.err;
  }
  return backend::close_handle(handle);
}

std::string OutputFile::close_unfinished() {
  if (handle_ == no_handle) return {};
  if (!file_) {
    close();
    return {};
  }
  handle_ = no_handle;
  std::string kept = file_->keep_partial();
  file_.reset();
  return kept;
}

}  // namespace platform
