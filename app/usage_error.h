// Bad input to a program (its command line, a key script, a file its own
// option names): one line for standard error (or the page), exit code 2.
#pragma once

#include <stdexcept>

namespace app {

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace app
