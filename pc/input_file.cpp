#include "pc/input_file.h"

#include <cstring>

#include "platform/read_file.h"

namespace pc {

std::string size_words(std::size_t bytes) {
  if (bytes >= mib && bytes % mib == 0) return std::to_string(bytes / mib) + " MiB";
  if (bytes >= kib && bytes % kib == 0) return std::to_string(bytes / kib) + " KiB";
  return std::to_string(bytes) + " bytes";
}

bool read_input_file(const std::filesystem::path& path, std::size_t max_bytes, std::string& bytes,
                     std::string* error, bool* open_failed) {
  const platform::ReadOutcome r = platform::read_whole_file(path, max_bytes, bytes);
  if (open_failed) *open_failed = r.status == platform::ReadStatus::cannot_open;
  if (r.status == platform::ReadStatus::ok) return true;
  if (error) {
    switch (r.status) {
      case platform::ReadStatus::directory:
        *error = "it is a directory";
        break;
      case platform::ReadStatus::too_big:
        *error = "it is larger than " + size_words(max_bytes);
        break;
      default:
        *error = std::strerror(r.err);
        break;
    }
  }
  return false;
}

}  // namespace pc
