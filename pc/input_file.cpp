/*
 * Both public readers share one helper, which hands platform::read_whole_file a deadline only for
 * streams and turns a failed status into a phrase about the file.
 */
#include "pc/input_file.h"

#include <cstring>

#include "platform/read_file.h"

namespace pc {

namespace {

bool read_input(const std::filesystem::path& path, std::size_t max_bytes, std::string& bytes,
                std::string* error, bool* open_failed, bool streams) {
  std::optional<platform::Deadline> stream_until;
  if (streams) stream_until = platform::after_ms(input_stream_deadline_ms);
  const platform::ReadOutcome r = platform::read_whole_file(path, max_bytes, bytes, stream_until);
  // Set on success too, so the caller's flag is never stale; `error` is written only on failure.
  if (open_failed) *open_failed = r.status == platform::ReadStatus::cannot_open;
  if (r.status == platform::ReadStatus::ok) return true;
  if (error) {
    switch (r.status) {
      case platform::ReadStatus::directory:
        *error = "it is a directory";
        break;
      // The fallback words cover a null r.kind, which must not be added to a std::string.
      case platform::ReadStatus::not_a_file:
        *error = std::string("it is a ") + (r.kind ? r.kind : "special file") + ", not a file";
        break;
      case platform::ReadStatus::too_big:
        *error = "it is larger than " + size_words(max_bytes);
        break;
      case platform::ReadStatus::timed_out:
        *error = "it did not end within " + std::to_string(input_stream_deadline_ms / 1000) + " s";
        break;
      // cannot_open also lands here, worded from the error number in r.err.
      default:
        *error = std::strerror(r.err);
        break;
    }
  }
  return false;
}

}  // namespace

std::string size_words(std::size_t bytes) {
  // A unit is used only when it divides evenly, so no size is rounded: 1572864 gives "1536 KiB",
  // 1536 gives "1536 bytes".
  if (bytes >= mib && bytes % mib == 0) return std::to_string(bytes / mib) + " MiB";
  if (bytes >= kib && bytes % kib == 0) return std::to_string(bytes / kib) + " KiB";
  return std::to_string(bytes) + " bytes";
}

bool read_input_file(const std::filesystem::path& path, std::size_t max_bytes, std::string& bytes,
                     std::string* error, bool* open_failed) {
  return read_input(path, max_bytes, bytes, error, open_failed, false);
}

bool read_input_or_stream(const std::filesystem::path& path, std::size_t max_bytes,
                          std::string& bytes, std::string* error) {
  // With no flag passed, a failed open shows only in the `error` text.
  return read_input(path, max_bytes, bytes, error, nullptr, true);
}

}  // namespace pc
