#include "hosts/door/door_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/output_file.h"
#include "platform/utf8.h"

namespace hosts::door {

namespace {

constexpr std::size_t max_handle_chars = 24;

std::string stamp(const std::tm& when, const char* format) {
  char buf[32];
  const std::size_t n = std::strftime(buf, sizeof buf, format, &when);
  return std::string(buf, n);
}

// The caller's name as the log shows it: printable ASCII, others as '?'.
std::string printable(std::string_view s) {
  std::string out;
  // A double quote also becomes '?', so the name cannot close the quotes log_line puts round it.
  for (unsigned char c : s) out += (c >= 0x20 && c < 0x7F && c != '"') ? static_cast<char>(c) : '?';
  return out;
}

}  // namespace

std::string safe_handle(std::string_view handle) {
  std::string out;
  for (unsigned char c : handle) {
    if (out.size() >= max_handle_chars) break;
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_';
    // For example, "Al  B!" gives "Al_B": the second space adds nothing after a '_', and the final
    // '_' is trimmed below.
    if (keep) {
      out += static_cast<char>(c);
    } else if (!out.empty() && out.back() != '_') {
      out += '_';
    }
  }
  while (!out.empty() && out.back() == '_') out.pop_back();
  return out.empty() ? "caller" : out;
}

std::string run_folder_name(std::tm when, int node, std::string_view handle) {
  return stamp(when, "%Y%m%d-%H%M%S") + "-n" + std::to_string(node) + "-" + safe_handle(handle);
}

std::string log_line(std::tm when, int node, std::string_view handle, std::string_view outcome) {
  return stamp(when, "%Y-%m-%d %H:%M:%S") + " node " + std::to_string(node) + " \"" +
         printable(handle) + "\" " + std::string(outcome);
}

std::string append_log(const std::string& path, const std::string& line) {
  switch (const int err = platform::append_to_file(platform::path_of(path), line + "\n")) {
    case 0:
      return {};
    case ELOOP:
      return "it is a symbolic link";
    case ENXIO:
      return "it is a FIFO";
    case EINVAL:
      return "it is not a plain file";
    default:
      return std::strerror(err);
  }
}

}  // namespace hosts::door
