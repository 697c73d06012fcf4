// Whole-process measurements of a program in the window host, on an X
// display (Xvfb under scripts/bench), for scripts/bench.
//
//   window_probe SECONDS -- PROGRAM ARGS...
//
// Start-up: milliseconds from the start of the process until a window of it
// is on the display showing a picture (some pixel not black: the first
// presented frame; mapped_ms: until the window itself is on the display).  Then, while the program
// waits for a key, the CPU time it uses in the next SECONDS, as a fraction of them.  One line of
// "key value" pairs on standard output; the program is ended with SIGTERM.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "bench/process_time.h"

namespace {

using bench::Clock;
using bench::cpu_seconds;
using bench::seconds_since;

// Whether a viewable window below `w` shows any pixel that is not black;
// `mapped` is set once one is on the display at all.
bool shows_picture(Display* d, Window w, bool& mapped, int depth = 0) {
  XWindowAttributes a;
  if (depth > 0 && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable && a.width > 16 &&
      a.height > 16) {
    mapped = true;
    XImage* img = XGetImage(d, w, 0, 0, static_cast<unsigned>(a.width),
                            static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (img) {
      bool lit = false;
      for (int y = 0; y < a.height && !lit; y += 2)
        for (int x = 0; x < a.width && !lit; x += 2)
          if ((XGetPixel(img, x, y) & 0xFFFFFF) != 0) lit = true;
      XDestroyImage(img);
      if (lit) return true;
    }
  }
  if (depth > 2) return false;
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, w, &root, &parent, &children, &n)) return false;
  bool found = false;
  for (unsigned i = 0; i < n && !found; ++i)
    found = shows_picture(d, children[i], mapped, depth + 1);
  if (children) XFree(children);
  return found;
}

int ignore_x_errors(Display*, XErrorEvent*) {
  return 0;
}  // windows come and go

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || std::strcmp(argv[2], "--") != 0) {
    std::fprintf(stderr, "usage: window_probe SECONDS -- PROGRAM ARGS...\n");
    return 2;
  }
  const double idle_s = std::atof(argv[1]);
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "window_probe: no X display\n");
    return 2;
  }
  XSetErrorHandler(ignore_x_errors);

  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    execvp(argv[3], argv + 3);
    _exit(127);
  }
  bool seen = false, mapped = false;
  double mapped_ms = -1;
  while (!seen && seconds_since(start) < 30) {
    seen = shows_picture(d, DefaultRootWindow(d), mapped);
    if (mapped && mapped_ms < 0) mapped_ms = seconds_since(start) * 1000;
    if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    int status;
    if (waitpid(pid, &status, WNOHANG) == pid) break;
  }
  const double startup_ms = seconds_since(start) * 1000;
  int status = 0;
  if (!seen) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    std::fprintf(stderr, "window_probe: no picture appeared\n");
    return 1;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const double cpu0 = cpu_seconds(pid);
  const auto t0 = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(idle_s));
  const double wall = seconds_since(t0);
  const double cpu = cpu_seconds(pid) - cpu0;
  kill(pid, SIGTERM);
  for (int i = 0; i < 500 && waitpid(pid, &status, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  std::printf("startup_ms %.2f mapped_ms %.2f cpu_fraction %.5f cpu_s %.3f wall_s %.3f\n",
              startup_ms, mapped_ms, cpu / wall, cpu, wall);
  XCloseDisplay(d);
  return 0;
}
