// The console device on the Windows console.  Cells go out with
// WriteConsoleOutputW at the visible window's origin in the screen buffer;
// keys come from ReadConsoleInputW.  Processed input stays on, so that
// Ctrl+C and Ctrl+Break reach the control handler (platform/win32/
// signals.cpp) and never the key events.  What open() saves lives at file
// scope: restore() runs on the control handler's thread or in the crash
// filter, and there is one console per process.
#include "platform/console_device.h"

#include <algorithm>
#include <atomic>

#include "platform/win32/win32.h"

namespace platform {

namespace {

using win32::in_handle;
using win32::out_handle;

struct Saved {
  DWORD in_mode = 0, out_mode = 0;
  UINT out_cp = 0;
  CONSOLE_CURSOR_INFO cursor{};
  WORD attributes = 0x07;
};
Saved saved;
std::atomic<bool> have_saved{false};
bool vt_output = false;
SMALL_RECT window{0, 0, 79, 24};

// The window of the screen buffer that shows, read afresh.
bool read_window(SMALL_RECT& w) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(out_handle(), &info)) return false;
  w = info.srWindow;
  return true;
}

ConsoleKeyEvent key_of(const KEY_EVENT_RECORD& k) {
  ConsoleKeyEvent e;
  e.down = k.bKeyDown != 0;
  e.virtual_key = k.wVirtualKeyCode;
  e.ch = static_cast<char16_t>(k.uChar.UnicodeChar);
  e.repeat = std::max<WORD>(k.wRepeatCount, 1);
  const DWORD s = k.dwControlKeyState;
  e.enhanced = s & ENHANCED_KEY;
  e.left_ctrl = s & LEFT_CTRL_PRESSED;
  e.right_ctrl = s & RIGHT_CTRL_PRESSED;
  e.left_alt = s & LEFT_ALT_PRESSED;
  e.right_alt = s & RIGHT_ALT_PRESSED;
  e.shift = s & SHIFT_PRESSED;
  e.num_lock = s & NUMLOCK_ON;
  return e;
}

// Whether the console takes escape sequences as such: one that takes the
// mode and still keeps the bytes as characters (Wine's) moves its cursor
// over them.  What it wrote is blanked again.
bool interprets_escapes() {
  CONSOLE_SCREEN_BUFFER_INFO before{}, after{};
  if (!GetConsoleScreenBufferInfo(out_handle(), &before)) return false;
  DWORD put = 0;
  WriteConsoleW(out_handle(), L"\x1b[m", 3, &put, nullptr);
  if (!GetConsoleScreenBufferInfo(out_handle(), &after)) return false;
  const COORD at = before.dwCursorPosition;
  if (after.dwCursorPosition.X == at.X && after.dwCursorPosition.Y == at.Y) return true;
  DWORD done = 0;
  FillConsoleOutputCharacterW(out_handle(), L' ', 3, at, &done);
  SetConsoleCursorPosition(out_handle(), at);
  return false;
}

}  // namespace

ConsoleDevice::~ConsoleDevice() {
  close();
}

bool ConsoleDevice::open(bool virtual_terminal, std::string* error) {
  Saved s;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleMode(in_handle(), &s.in_mode) || !GetConsoleMode(out_handle(), &s.out_mode) ||
      !GetConsoleScreenBufferInfo(out_handle(), &info)) {
    if (error) *error = "the console host needs a console on standard input and output";
    return false;
  }
  s.attributes = info.wAttributes;
  s.out_cp = GetConsoleOutputCP();
  if (!GetConsoleCursorInfo(out_handle(), &s.cursor)) s.cursor = CONSOLE_CURSOR_INFO{25, TRUE};
  saved = s;
  window = info.srWindow;
  have_saved.store(true);
  const DWORD in_mode =
      (s.in_mode &
       ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_QUICK_EDIT_MODE |
                           ENABLE_MOUSE_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT)) |
      ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS;
  SetConsoleMode(in_handle(), in_mode);
  // No wrap and no scroll at the last cell: the page's bottom right cell is
  // written like any other.
  DWORD out_mode = s.out_mode & ~static_cast<DWORD>(ENABLE_WRAP_AT_EOL_OUTPUT);
  vt_output = false;
  if (virtual_terminal) {
    vt_output = SetConsoleMode(out_handle(), out_mode | ENABLE_PROCESSED_OUTPUT |
                                                 ENABLE_VIRTUAL_TERMINAL_PROCESSING |
                                                 DISABLE_NEWLINE_AUTO_RETURN);
  }
  if (vt_output && !interprets_escapes()) {
    vt_output = false;
    SetConsoleMode(out_handle(), out_mode);
  }
  if (!vt_output) SetConsoleMode(out_handle(), out_mode);
  SetConsoleOutputCP(CP_UTF8);
  return true;
}

bool ConsoleDevice::virtual_terminal() const {
  return vt_output;
}

void ConsoleDevice::restore() {
  if (!have_saved.load()) return;
  SetConsoleMode(in_handle(), saved.in_mode);
  SetConsoleMode(out_handle(), saved.out_mode);
  SetConsoleOutputCP(saved.out_cp);
  SetConsoleCursorInfo(out_handle(), &saved.cursor);
  SetConsoleTextAttribute(out_handle(), saved.attributes);
}

void ConsoleDevice::close() {
  if (!have_saved.load()) return;
  // Keys typed but not read stay out of the shell's next line.
  FlushConsoleInputBuffer(in_handle());
  restore();
  have_saved.store(false);
}

int ConsoleDevice::columns() const {
  return window.Right - window.Left + 1;
}
int ConsoleDevice::rows() const {
  return window.Bottom - window.Top + 1;
}

bool ConsoleDevice::update_size() {
  SMALL_RECT w{};
  if (!read_window(w)) return false;
  const bool changed = w.Left != window.Left || w.Top != window.Top || w.Right != window.Right ||
                       w.Bottom != window.Bottom;
  window = w;
  return changed;
}

void ConsoleDevice::write_cells(const ConsoleCell* cells, int width, int height, int x, int y) {
  if (width <= 0 || height <= 0) return;
  std::vector<CHAR_INFO> out(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i].Char.UnicodeChar = static_cast<WCHAR>(cells[i].ch);
    out[i].Attributes = cells[i].attribute;
  }
  SMALL_RECT to{static_cast<SHORT>(window.Left + x), static_cast<SHORT>(window.Top + y),
                static_cast<SHORT>(window.Left + x + width - 1),
                static_cast<SHORT>(window.Top + y + height - 1)};
  WriteConsoleOutputW(out_handle(), out.data(),
                      COORD{static_cast<SHORT>(width), static_cast<SHORT>(height)}, COORD{0, 0},
                      &to);
}

void ConsoleDevice::clear(std::uint8_t attribute) {
  const int w = columns(), h = rows();
  if (w <= 0 || h <= 0) return;
  std::vector<ConsoleCell> blank(static_cast<std::size_t>(w) * h, ConsoleCell{u' ', attribute});
  write_cells(blank.data(), w, h, 0, 0);
}

void ConsoleDevice::write_text(std::string_view utf8) {
  if (!vt_output || utf8.empty()) return;
  const std::wstring wide = win32::widen(utf8);
  const wchar_t* p = wide.data();
  std::size_t left = wide.size();
  while (left > 0) {
    DWORD put = 0;
    if (!WriteConsoleW(out_handle(), p, static_cast<DWORD>(std::min<std::size_t>(left, 16384)),
                       &put, nullptr) ||
        put == 0)
      return;
    p += put;
    left -= put;
  }
}

void ConsoleDevice::set_cursor(int x, int y, bool visible, int size_percent) {
  const CONSOLE_CURSOR_INFO info{static_cast<DWORD>(std::clamp(size_percent, 1, 100)),
                                 visible ? TRUE : FALSE};
  SetConsoleCursorInfo(out_handle(), &info);
  SetConsoleCursorPosition(
      out_handle(), COORD{static_cast<SHORT>(window.Left + x), static_cast<SHORT>(window.Top + y)});
}

ConsoleInput ConsoleDevice::wait_input(Wake* wake, Deadline deadline) {
  ConsoleInput got;
  const bool with_wake = wake && wake->is_open();
  HANDLE handles[2];
  DWORD count = 0;
  if (with_wake) handles[count++] = win32::handle_of(wake->wait_end_);
  handles[count++] = in_handle();
  for (;;) {
    DWORD events = 0;
    if (GetNumberOfConsoleInputEvents(in_handle(), &events) && events > 0) break;
    const DWORD r = WaitForMultipleObjects(count, handles, FALSE, win32::wait_ms(deadline));
    if (with_wake && r == WAIT_OBJECT_0) {
      got.woken = true;
      break;
    }
    if (r == WAIT_FAILED || (r == WAIT_TIMEOUT && (!deadline || win32::passed(deadline))))
      return got;
  }
  INPUT_RECORD records[64];
  for (;;) {
    DWORD events = 0;
    if (!GetNumberOfConsoleInputEvents(in_handle(), &events) || events == 0) break;
    DWORD read = 0;
    if (!ReadConsoleInputW(in_handle(), records, 64, &read) || read == 0) break;
    for (DWORD i = 0; i < read; ++i) {
      if (records[i].EventType == KEY_EVENT) {
        got.keys.push_back(key_of(records[i].Event.KeyEvent));
      } else if (records[i].EventType == WINDOW_BUFFER_SIZE_EVENT) {
        got.resized = true;
      }
    }
  }
  return got;
}

}  // namespace platform
