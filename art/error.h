// The one error of the art formats: what went wrong and where, in the
// "file:line:column: message" form compilers use, so that an editor can jump
// to the place.  Binary formats give a byte offset in the message instead.
#pragma once

#include <stdexcept>
#include <string>

namespace artfmt {

class ArtError : public std::runtime_error {
 public:
  // `line` and `column` are 1-based; 0 leaves them out of the text.
  ArtError(std::string file, int line, int column, const std::string& message);
  ArtError(std::string file, const std::string& message)
      : ArtError(std::move(file), 0, 0, message) {}

  const std::string& file() const { return file_; }
  int line() const { return line_; }
  int column() const { return column_; }
  const std::string& message() const { return message_; }

 private:
  std::string file_;
  int line_;
  int column_;
  std::string message_;
};

}  // namespace artfmt
