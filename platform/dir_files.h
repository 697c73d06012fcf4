// Files in a directory held open, made so that nothing standing at a name
// can redirect or swallow what is written.
//
// A HeldDir keeps its directory open from the moment it is opened: when the
// directory is renamed, or a link is planted at its old path, names still
// mean entries of the same directory.
//
// A NewFile is written under a hidden temporary name in its directory and
// takes its name only when it is complete (commit): a reader never sees half
// a file, and whatever stood at the name (an earlier file, a symbolic link, a
// hard link of some other file) stays as it was until then and is replaced,
// never written through; the file a link pointed to is untouched.  A
// directory, FIFO, device or socket at the name is refused at once, without
// opening it.
//
// Failures are errno values (<cerrno>) on every system.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/handle.h"
#include "platform/read_file.h"

namespace platform {

// A failure: the errno and the reason in words.
struct FileError {
  int err = 0;
  std::string reason;
  explicit operator bool() const { return err != 0; }
};

class HeldDir {
 public:
  HeldDir() = default;
  explicit HeldDir(const std::filesystem::path& path);
  HeldDir(HeldDir&& other) noexcept;
  HeldDir& operator=(HeldDir&& other) noexcept;
  HeldDir(const HeldDir&) = delete;
  HeldDir& operator=(const HeldDir&) = delete;
  ~HeldDir();

  bool is_open() const { return handle_ != no_handle; }
  int open_errno() const { return open_errno_; }               // why it could not be opened
  const std::filesystem::path& path() const { return path_; }  // as it was opened

  // The entry named `name` but for the case of the letters A..Z: `name`
  // itself when such an entry exists (or none matches), else the first
  // matching name in byte order.
  std::string match_ignoring_case(std::string_view name) const;
  // Whether an entry (of any kind, links followed) exists under `name`.
  bool has(const std::string& name) const;
  // Reads the regular file `name` whole (never waiting on a FIFO, which is
  // refused as not_a_file), at most `max_bytes`.
  ReadOutcome read_file(const std::string& name, std::size_t max_bytes, std::string& bytes) const;

 private:
  friend class NewFile;
  Handle handle_ = no_handle;
  int open_errno_ = 0;
  std::filesystem::path path_;
};

class NewFile {
 public:
  friend class OutputFile;  // writes the file at places

  NewFile() = default;
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  ~NewFile();  // removes a file neither committed nor kept

  // Starts the file that is to take `name` in `dir`.  A plain file at the
  // name passes its permission bits on (and, as when opening it for
  // writing, one that may not be written is refused with EACCES).
  FileError create(const HeldDir& dir, std::string name);
  bool is_open() const { return handle_ != no_handle; }
  // The temporary file as a C stream for writing, which the caller closes
  // (before commit); null with errno set on failure (the NewFile still
  // holds the file then).
  std::FILE* open_stream();
  // Writes all of `n` bytes to the temporary file; errno value or 0.
  int write(const void* data, std::size_t n);
  const std::string& name() const { return name_; }

  // Gives the complete file its name.  On failure the file stays under its
  // temporary name (keep_partial can still keep it).
  FileError commit();
  // Keeps an unfinished file beside its name as NAME.partial (or, when that
  // cannot be, under its temporary name); returns the name it is kept under,
  // or an empty string when there is nothing to keep or it is gone.
  std::string keep_partial();
  // Removes the unfinished file.
  void discard();

 private:
  void close_handle();

  Handle dir_ = no_handle;  // a duplicate of the directory's handle
  Handle handle_ = no_handle;
  std::string name_;
  std::string temp_name_;
};

// Writes a whole file through a NewFile: the directory of `path` is opened,
// the file made in it and committed.  Returns an empty string on success,
// else why it failed.
std::string write_new_file(const std::filesystem::path& path, const void* data, std::size_t n);

// Makes the directory `path`, readable by its owner and group only.  An
// errno value (EEXIST when something stands there), or 0.
int make_private_dir(const std::filesystem::path& path);

}  // namespace platform
