// Set by the tests' main when no virtual display could be started.
#pragma once

#include <string>

namespace xvfb_env {
extern std::string skip_reason;  // empty when the tests run under Xvfb
}
