// console_probe: runs a program in the console it runs in and writes the
// console's state (its input and output modes, output code page, text
// colours and cursor) before and after it, and the program's exit code,
// to a file, for the console host's test (tests/windows/console_tmux):
// what the program changes must be put back on every way out.  Ctrl+C and
// Ctrl+Break are the program's: the probe lives through them.
//   console_probe FILE PROGRAM [ARG...]
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string state() {
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE), out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD in_mode = 0, out_mode = 0;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  CONSOLE_CURSOR_INFO cursor{};
  if (!GetConsoleMode(in, &in_mode) || !GetConsoleMode(out, &out_mode) ||
      !GetConsoleScreenBufferInfo(out, &info) || !GetConsoleCursorInfo(out, &cursor))
    return "no console";
  char line[160];
  std::snprintf(line, sizeof line,
                "input mode %lx, output mode %lx, code page %u, colours %x, cursor %lu%% %s",
                static_cast<unsigned long>(in_mode), static_cast<unsigned long>(out_mode),
                GetConsoleOutputCP(), static_cast<unsigned>(info.wAttributes),
                static_cast<unsigned long>(cursor.dwSize), cursor.bVisible ? "shown" : "hidden");
  return line;
}

BOOL WINAPI live_through(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: console_probe FILE PROGRAM [ARG...]\n");
    return 2;
  }
  SetConsoleCtrlHandler(live_through, TRUE);
  std::string command;
  for (int i = 2; i < argc; ++i) command += (i > 2 ? " \"" : "\"") + std::string(argv[i]) + "\"";
  const std::string before = state();
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  DWORD code = 9999;
  if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                     &process)) {
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  const std::string after = state();
  std::FILE* f = std::fopen(argv[1], "wb");
  if (!f) return 1;
  std::fprintf(f, "before: %s\nafter: %s\nexit: %lu\n", before.c_str(), after.c_str(),
               static_cast<unsigned long>(code));
  return std::fclose(f) == 0 ? 0 : 1;
}
