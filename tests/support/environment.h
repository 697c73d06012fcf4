// Test support: setting and removing the process's environment variables,
// the same on POSIX systems and Windows (which has _putenv_s alone).
#pragma once

#include <stdlib.h>

#include <string>

namespace testkit {

inline void set_env(const std::string& name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name.c_str(), value.c_str());
#else
  setenv(name.c_str(), value.c_str(), 1);
#endif
}

inline void unset_env(const std::string& name) {
#ifdef _WIN32
  _putenv_s(name.c_str(), "");  // an empty value removes the variable
#else
  unsetenv(name.c_str());
#endif
}

}  // namespace testkit
