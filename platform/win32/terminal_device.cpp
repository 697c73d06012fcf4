// The terminal as the Windows console: its input and output modes and its
// code pages saved and put back; raw is no line editing, no echo, Ctrl+C as
// a key-less break (to the control handler), and virtual-terminal input and
// output where the console has them.  The state lives at file scope (what
// both backends keep, in terminal_device_common.h): the control handler
// reaches it, and there is one console per process.
#include "platform/terminal_device.h"

#include "platform/terminal_device_common.h"
#include "platform/win32/win32.h"

namespace platform {

namespace {

using win32::in_handle;
using win32::out_handle;

bool is_console(HANDLE h) {
  DWORD mode = 0;
  return h && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode);
}

DWORD saved_in_mode = 0, saved_out_mode = 0;
UINT saved_in_cp = 0, saved_out_cp = 0;
DWORD raw_in_mode = 0, raw_out_mode = 0;
using terminal_state::drop_input;
using terminal_state::have_saved;
using terminal_state::raw;

}  // namespace

bool input_is_terminal() {
  return is_console(in_handle());
}

bool output_is_terminal() {
  return is_console(out_handle());
}

bool on_terminal() {
  return is_console(in_handle()) && is_console(out_handle());
}

bool error_is_terminal() {
  return is_console(GetStdHandle(STD_ERROR_HANDLE));
}

std::optional<TerminalSize> terminal_size() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(out_handle(), &info)) return std::nullopt;
  return TerminalSize{info.srWindow.Right - info.srWindow.Left + 1,
                      info.srWindow.Bottom - info.srWindow.Top + 1, 0, 0};
}

TerminalDevice::~TerminalDevice() {
  close();
}

bool TerminalDevice::open(const Options& options, std::string* error) {
  if (!GetConsoleMode(in_handle(), &saved_in_mode) ||
      !GetConsoleMode(out_handle(), &saved_out_mode)) {
    if (error) *error = "cannot read the console's modes: standard input and output are no console";
    return false;
  }
  saved_in_cp = GetConsoleCP();
  saved_out_cp = GetConsoleOutputCP();
  have_saved = true;
  drop_input = options.drop_input_on_leave;
  raw_in_mode = (saved_in_mode & ~(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT |
                                   ENABLE_QUICK_EDIT_MODE)) |
                ENABLE_EXTENDED_FLAGS | ENABLE_WINDOW_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT;
  raw_out_mode = saved_out_mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING |
                 DISABLE_NEWLINE_AUTO_RETURN;
  return true;
}

bool TerminalDevice::make_raw() {
  if (!have_saved) return false;
  // A console without virtual-terminal modes (before Windows 10) takes the
  // rest of the raw mode.
  if (!SetConsoleMode(in_handle(), raw_in_mode))
    raw_in_mode &= ~static_cast<DWORD>(ENABLE_VIRTUAL_TERMINAL_INPUT);
  raw = SetConsoleMode(in_handle(), raw_in_mode);
  if (!SetConsoleMode(out_handle(), raw_out_mode)) {
    raw_out_mode &=
        ~static_cast<DWORD>(ENABLE_VIRTUAL_TERMINAL_PROCESSING | DISABLE_NEWLINE_AUTO_RETURN);
    SetConsoleMode(out_handle(), raw_out_mode);
  }
  SetConsoleCP(CP_UTF8);
  SetConsoleOutputCP(CP_UTF8);
  return raw;
}

void TerminalDevice::restore() {
  if (const std::string_view leave = terminal_state::leave_bytes(); !leave.empty()) {
    DWORD put = 0;
    WriteFile(out_handle(), leave.data(), static_cast<DWORD>(leave.size()), &put, nullptr);
  }
  if (!have_saved || !raw) return;
  if (drop_input) FlushConsoleInputBuffer(in_handle());
  SetConsoleMode(in_handle(), saved_in_mode);
  SetConsoleMode(out_handle(), saved_out_mode);
  SetConsoleCP(saved_in_cp);
  SetConsoleOutputCP(saved_out_cp);
}

void TerminalDevice::resume() {
  if (!have_saved || !raw) return;
  SetConsoleMode(in_handle(), raw_in_mode);
  SetConsoleMode(out_handle(), raw_out_mode);
}

Handle TerminalDevice::output() const {
  return win32::from_handle(out_handle());
}

}  // namespace platform
