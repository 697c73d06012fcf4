// The DOS directory's files: a directory held open, and files that take
// their names only when complete (platform/dir_files.h says how).  The
// machine's files are made through these.
#pragma once

#include "platform/dir_files.h"

namespace pc {

using platform::FileError;
using platform::HeldDir;
using platform::NewFile;
using platform::write_new_file;

}  // namespace pc
