// Choosing a host.  The terminal host is the console host on Windows
// (hosts/console/); the window host is built only where SDL2 is found
// (BBS_HAVE_WINDOW).
#include "hosts/factory.h"

#include "hosts/door/door_host.h"
#include "hosts/headless.h"
#include "platform/display.h"
#include "platform/terminal_device.h"

namespace hosts {
namespace {

constexpr bool have_window =
#ifdef BBS_HAVE_WINDOW
    true;
#else
    false;
#endif

std::unique_ptr<pc::Host> window(const HostOptions& options, std::string* error) {
#ifdef BBS_HAVE_WINDOW
  return make_window_host(options, error);
#else
  (void)options;
  if (error) *error = "this build has no window host (SDL2 was not found)";
  return nullptr;
#endif
}

std::unique_ptr<pc::Host> headless() {
  // The handlers are installed here rather than in the constructor, so making a HeadlessHost
  // directly leaves the process's signals alone.
  HeadlessHost::catch_signals();
  return std::make_unique<HeadlessHost>();
}

}  // namespace

std::unique_ptr<pc::Host> make_host(const HostOptions& options, std::string* error) {
  if (options.door.on) return make_door_host(options, error);
  switch (options.video) {
    case VideoKind::none:
      return headless();
    case VideoKind::window:
      return window(options, error);
    case VideoKind::terminal:
      return make_terminal_host(options, error);
    case VideoKind::automatic:
      break;
  }
  // The first that can run here: a window, the terminal, none.
  std::string ignored;
  if (have_window && platform::has_display()) {
    if (auto host = window(options, &ignored)) return host;
  }
  if (platform::on_terminal()) {
    if (std::string why = terminal_refusal(); !why.empty()) {
      if (error) *error = why;
      return nullptr;
    }
    if (auto host = make_terminal_host(options, &ignored)) return host;
  }
  return headless();
}

}  // namespace hosts
