// Test support: Windows has no limit on a process's file sizes; the tests
// of a full disk look at FileSizeLimit::supported and skip.
#include <stdexcept>

#include "file_size_limit.h"

namespace testkit {

FileSizeLimit::FileSizeLimit(std::uint64_t /*bytes*/) {
  throw std::runtime_error("Windows has no file size limit for a process");
}

FileSizeLimit::~FileSizeLimit() = default;

}  // namespace testkit
