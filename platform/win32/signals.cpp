// The events of signals.h as the console's control events.  Ctrl+C and
// Ctrl+Break are both the ending event (the break the programs know); the
// console's closing, the user's logging off and the system's shutting down
// are a hang-up.  The system runs the handler on a thread of its own; for a
// close it ends the process as soon as the handler returns, so the handler
// waits there for the run to end the normal way (the system allows a few
// seconds).  A crash gives the device back before the process dies: an
// unhandled exception, and the C run-time's crash signals (abort(), a
// raised SIGSEGV, ...), which end the process without one.  There
// is no stop, continue or size signal: a console's size changes come with
// its input.
#include "platform/signals.h"

#include <atomic>
#include <csignal>
#include <iterator>

#include "platform/backend.h"
#include "platform/signals_common.h"
#include "platform/win32/win32.h"

namespace platform {
namespace {

constexpr DWORD close_wait_ms = 4000;  // the system gives 5 s

std::atomic<bool> handler_installed{false};
LPTOP_LEVEL_EXCEPTION_FILTER old_filter = nullptr;
bool filter_installed = false;
constexpr int crash_signals[] = {SIGABRT, SIGSEGV, SIGILL, SIGFPE};
using CrtHandler = void (*)(int);
CrtHandler old_crt[std::size(crash_signals)] = {};

using signal_latch::restore_device;

BOOL WINAPI on_control(DWORD event) {
  const bool closing =
      event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
  if (!closing && event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  // A second one: the system's own handling ends the process at once.
  if (signal_latch::ending(closing)) return FALSE;
  if (closing) {
    // Returning ends the process: the run is given the time it needs to end
    // (its end ends this thread too).
    Sleep(close_wait_ms);
    restore_device();
  }
  return TRUE;
}

LONG WINAPI on_crash(EXCEPTION_POINTERS* info) {
  restore_device();
  return old_filter ? old_filter(info) : EXCEPTION_CONTINUE_SEARCH;
}

// Raised again with the default action, the signal ends the process.
void on_crash_signal(int signal_number) {
  restore_device();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

}  // namespace

void backend::catch_events(const SignalPolicy& policy) {
  if (!handler_installed.exchange(true)) SetConsoleCtrlHandler(on_control, TRUE);
  if (policy.restore) {
    old_filter = SetUnhandledExceptionFilter(on_crash);
    for (std::size_t i = 0; i < std::size(crash_signals); ++i)
      old_crt[i] = std::signal(crash_signals[i], on_crash_signal);
    filter_installed = true;
  }
}

void backend::release_events() {
  if (handler_installed.exchange(false)) SetConsoleCtrlHandler(on_control, FALSE);
  if (filter_installed) {
    SetUnhandledExceptionFilter(old_filter);
    for (std::size_t i = 0; i < std::size(crash_signals); ++i)
      std::signal(crash_signals[i], old_crt[i] == SIG_ERR ? SIG_DFL : old_crt[i]);
  }
  filter_installed = false;
}

// A write to a pipe nobody reads fails where it is made (ERROR_NO_DATA):
// there is nothing to ignore.
void ignore_write_signals() {}

}  // namespace platform
