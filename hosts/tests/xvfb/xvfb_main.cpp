// The main of the window host's tests: they need an X display of their own,
// so the binary starts itself again under xvfb-run (a virtual 1280 x 1024
// screen) unless it already runs there.  Without xvfb-run every test skips
// and says why.  Listing the tests needs no display.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "hosts/tests/xvfb/xvfb_env.h"

namespace xvfb_env {
std::string skip_reason;
}

namespace {

bool listing(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0) return true;
  return false;
}

bool on_path(const char* name) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string p = path;
  std::size_t i = 0;
  while (i <= p.size()) {
    std::size_t j = p.find(':', i);
    if (j == std::string::npos) j = p.size();
    const std::string file = p.substr(i, j - i) + "/" + name;
    if (access(file.c_str(), X_OK) == 0) return true;
    i = j + 1;
  }
  return false;
}

}  // namespace

// In a sanitizer build: the X, OpenGL and D-Bus libraries SDL loads keep
// memory to the end of the process (some of it in libraries unloaded by
// then, beyond any suppression by name), so leak checking stays off in
// this binary.  The hosts' own code is leak-checked by the unit tests.
extern "C" const char* __asan_default_options() {
  return "detect_leaks=0";
}

int main(int argc, char** argv) {
  const char* marker = std::getenv("BBS_UNDER_XVFB");
  if (!listing(argc, argv) && !(marker && *marker)) {
    if (on_path("xvfb-run") && on_path("xauth")) {
      // -noreset: the server must not reset (and refuse connections for a
      // moment) each time a test closes its last window.
      setenv("BBS_UNDER_XVFB", "1", 1);
      unsetenv("WAYLAND_DISPLAY");
      std::vector<char*> args = {
          const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
          const_cast<char*>("-screen 0 1280x1024x24 -nolisten tcp -noreset")};
      for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
      args.push_back(nullptr);
      execvp("xvfb-run", args.data());
      xvfb_env::skip_reason = std::string("cannot start xvfb-run: ") + std::strerror(errno);
    } else {
      xvfb_env::skip_reason = "xvfb-run and xauth are needed (Debian packages xvfb, xauth)";
    }
  }
  // The window host must use the virtual display, never a desktop's.
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
