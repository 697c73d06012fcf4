// A BBS's part in handing a caller to a Windows door, for the door's test:
// listens on 127.0.0.1, writes the port it listens on to PORT-FILE, takes
// one connection, writes DOOR32.SYS (comm type 2, the accepted socket's
// handle, the caller's baud) and starts the door with that handle
// inherited, then waits for it and exits with its exit code.  With
// --stdio it writes DOOR.SYS instead and gives the door the caller on
// standard input and output: pipes that it relays to and from the socket.
//   door_launcher [--stdio] PORT-FILE DROP-FILE BAUD PROGRAM [ARGUMENT...]
// 70 when something of its own fails, with the reason on standard error.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
// The system's headers in the order they need.
#include <winsock2.h>
//
#include <windows.h>
//
#include <shellapi.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int failed = 70;
// How long the launcher waits for the caller to connect.
constexpr int accept_wait_s = 30;

int fail(const char* what) {
  std::fprintf(stderr, "door_launcher: %s (error %lu, Winsock %d)\n", what, GetLastError(),
               WSAGetLastError());
  return failed;
}

// `arg` quoted for a command line as the C run-time splits it.
std::wstring quoted(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

std::string narrow(const std::wstring& w) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr,
                      nullptr);
  return s;
}

// DOOR.SYS: the port, baud, node, the caller's name, minutes left, ANSI,
// page length and alias, the other lines empty.
std::string door_sys(const std::string& baud) {
  std::vector<std::string> lines = {"COM1:", baud, "8",        "7",    "0",  "Y",  "N",
                                    "Y",     "Y",  "Jane Doe", "",     "",   "",   "",
                                    "30",    "1",  "01/01/99", "3600", "60", "GR", "25"};
  lines.resize(35);
  lines.push_back("Cool/Cat");
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Copies what comes from the caller into the door's standard input until
// either end closes; then closes that input (the door sees its end).
void relay_in(SOCKET caller, HANDLE door_in) {
  char buf[4096];
  for (;;) {
    const int n = recv(caller, buf, sizeof buf, 0);
    DWORD put = 0;
    if (n <= 0 || !WriteFile(door_in, buf, static_cast<DWORD>(n), &put, nullptr)) break;
  }
  CloseHandle(door_in);
}

// Copies the door's standard output to the caller until the door closes
// it (when it ends); then ends the connection.
void relay_out(HANDLE door_out, SOCKET caller) {
  char buf[4096];
  DWORD n = 0;
  while (ReadFile(door_out, buf, sizeof buf, &n, nullptr) && n > 0) {
    if (send(caller, buf, static_cast<int>(n), 0) != static_cast<int>(n)) break;
  }
  CloseHandle(door_out);
  shutdown(caller, SD_BOTH);
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  const bool stdio = argc > 1 && std::wstring(argv[1]) == L"--stdio";
  const int first = stdio ? 2 : 1;
  if (!argv || argc < first + 4) {
    std::fprintf(stderr,
                 "usage: door_launcher [--stdio] PORT-FILE DROP-FILE BAUD PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  const std::wstring port_file = argv[first], drop_file = argv[first + 1], baud = argv[first + 2];
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return fail("no Winsock");

  // The listening socket is the launcher's own: not inherited.
  const SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (listener == INVALID_SOCKET) return fail("cannot make a socket");
  SetHandleInformation(reinterpret_cast<HANDLE>(listener), HANDLE_FLAG_INHERIT, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int length = sizeof address;
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 1) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return fail("cannot listen on 127.0.0.1");
  {
    const std::wstring temporary = port_file + L".new";
    std::ofstream(temporary.c_str()) << ntohs(address.sin_port) << "\n";
    if (!MoveFileExW(temporary.c_str(), port_file.c_str(), MOVEFILE_REPLACE_EXISTING))
      return fail("cannot write the port file");
  }

  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(listener, &readable);
  timeval wait{accept_wait_s, 0};
  if (select(0, &readable, nullptr, nullptr, &wait) != 1) return fail("nobody connected");
  const SOCKET caller = accept(listener, nullptr, nullptr);
  if (caller == INVALID_SOCKET) return fail("cannot accept the connection");
  closesocket(listener);
  // The socket, or the door's ends of the pipes, are the handles it inherits.
  HANDLE door_in = nullptr, door_out = nullptr, to_door = nullptr, from_door = nullptr;
  if (stdio) {
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!CreatePipe(&door_in, &to_door, &inherited, 0) ||
        !CreatePipe(&from_door, &door_out, &inherited, 0))
      return fail("cannot make the pipes");
    SetHandleInformation(to_door, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(from_door, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(reinterpret_cast<HANDLE>(caller), HANDLE_FLAG_INHERIT, 0);
  } else if (!SetHandleInformation(reinterpret_cast<HANDLE>(caller), HANDLE_FLAG_INHERIT,
                                   HANDLE_FLAG_INHERIT)) {
    return fail("cannot make the socket inheritable");
  }

  {
    std::ofstream drop(drop_file.c_str(), std::ios::binary);
    if (stdio) {
      drop << door_sys(narrow(baud));
    } else {
      // DOOR32.SYS: comm type, handle, baud, BBS, user record, real name,
      // alias, security level, minutes left, emulation (ANSI), node.
      drop << "2\r\n"
           << static_cast<unsigned long long>(caller) << "\r\n"
           << narrow(baud)
           << "\r\nTest BBS 1.0\r\n1\r\nJane Doe\r\nCool/Cat\r\n100\r\n60\r\n1\r\n7\r\n";
    }
    if (!drop) return fail("cannot write the drop file");
  }

  const int program = first + 3;
  std::wstring command;
  for (int i = program; i < argc; ++i) command += (i > program ? L" " : L"") + quoted(argv[i]);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (stdio) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = door_in;
    startup.hStdOutput = door_out;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  }
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process))
    return fail("cannot start the door");
  CloseHandle(process.hThread);
  std::thread in, out;
  if (stdio) {
    CloseHandle(door_in);
    CloseHandle(door_out);
    in = std::thread(relay_in, caller, to_door);
    out = std::thread(relay_out, from_door, caller);
  } else {
    // The door holds the caller now: when it ends, the connection ends.
    closesocket(caller);
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  if (stdio) {
    out.join();   // the door's output ends with it
    in.detach();  // the caller may still be connected: the exit ends it
  }
  DWORD code = failed;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  LocalFree(argv);
  return static_cast<int>(code);
}
