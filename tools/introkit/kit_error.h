// The one error of the content tools: a message that names the file and the
// place.  introkit prints it and ends with exit code 2.
#pragma once

#include <stdexcept>
#include <string>

namespace introkit {

struct KitError : std::runtime_error {
  explicit KitError(const std::string& what) : std::runtime_error(what) {}
};

// "FILE:LINE:COLUMN: what" (LINE and COLUMN left out when 0).
std::string place(const std::string& file, int line, int column = 0);

}  // namespace introkit
