/*
 * Builds the text of an ArtError once, at construction, and keeps its parts for the accessors.
 */
#include "art/error.h"

namespace artfmt {
namespace {

std::string located(const std::string& file, int line, int column, const std::string& message) {
  std::string text = file;
  if (line > 0) text += ":" + std::to_string(line);
  if (line > 0 && column > 0) text += ":" + std::to_string(column);
  return text + ": " + message;
}

}  // namespace

ArtError::ArtError(std::string file, int line, int column, const std::string& message)
    : std::runtime_error(located(file, line, column, message)),
      file_(std::move(file)),
      line_(line),
      column_(column),
      message_(message) {}

}  // namespace artfmt
