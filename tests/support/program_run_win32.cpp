// Test support: a program as a process on Windows (CreateProcessW), its
// arguments on one command line quoted as the C run-time splits it again,
// its output through files in a scratch folder and read back as text.  Safe
// to call from several threads at once.
#include <cwchar>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include "platform/win32/win32.h"
#include "program_run.h"
#include "testkit.h"

namespace testkit {
namespace {

using platform::win32::widen;

// What the program wrote to a stream in text mode, its line ends read back as
// '\n' (the C run-time writes CR LF for each).
std::string text_of(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    text[kept++] = text[i];
  }
  text.resize(kept);
  return text;
}

// One argument as the C run-time's parser reads it back: in quotes when it
// is empty or has blanks or quotes, a quote escaped by a backslash, and the
// backslashes before a quote (the closing one included) doubled.
std::wstring quoted(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring q = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    q.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    q.push_back(c);
  }
  q.append(2 * backslashes, L'\\');
  return q + L"\"";
}

// This process's environment with `env` set (names without regard to case,
// as the system compares them), as CreateProcessW takes a block of it.
std::wstring environment_with(const std::vector<std::pair<std::string, std::string>>& env) {
  std::vector<std::wstring> entries;
  wchar_t* block = GetEnvironmentStringsW();
  for (const wchar_t* p = block; *p; p += std::wcslen(p) + 1) entries.emplace_back(p);
  FreeEnvironmentStringsW(block);
  for (const auto& [name, value] : env) {
    const std::wstring wide_name = widen(name) + L"=";
    std::erase_if(entries, [&](const std::wstring& e) {
      return _wcsnicmp(e.c_str(), wide_name.c_str(), wide_name.size()) == 0;
    });
    entries.push_back(wide_name + widen(value));
  }
  std::wstring joined;
  for (const std::wstring& e : entries) joined += e + L'\0';
  return joined + L'\0';
}

// A handle the program inherits: the file at `path` (made afresh), or NUL.
HANDLE inheritable(const std::wstring& path, bool write) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                     write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

struct Handles {
  HANDLE in, out, err;
  ~Handles() {
    for (HANDLE h : {in, out, err})
      if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
};

}  // namespace

ProgramRun run_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                       const RunOptions& options) {
  if (options.file_size_limit_bytes) {
    throw std::runtime_error("Windows has no file size limit for a process");
  }
  TempDir io;
  const std::filesystem::path out_path = io.path() / "stdout", err_path = io.path() / "stderr";
  std::wstring command_line = quoted(program.wstring());
  for (const std::string& a : args) command_line += L" " + quoted(widen(a));
  std::wstring environment = environment_with(options.env);
  const std::wstring dir = options.dir.wstring();
  PROCESS_INFORMATION pi{};
  {
    // A program started meanwhile by another thread would inherit these
    // handles too (and hold the files open): they exist only while this
    // thread starts its program.
    static std::mutex starting;
    const std::lock_guard lock(starting);
    const Handles h{inheritable(L"NUL", false), inheritable(out_path.wstring(), true),
                    inheritable(err_path.wstring(), true)};
    if (h.in == INVALID_HANDLE_VALUE || h.out == INVALID_HANDLE_VALUE ||
        h.err == INVALID_HANDLE_VALUE) {
      throw std::runtime_error("cannot make the files for a program's output");
    }
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = h.in, si.hStdOutput = h.out, si.hStdError = h.err;
    if (!CreateProcessW(program.wstring().c_str(), command_line.data(), nullptr, nullptr, TRUE,
                        CREATE_UNICODE_ENVIRONMENT, environment.data(),
                        dir.empty() ? nullptr : dir.c_str(), &si, &pi)) {
      throw std::runtime_error(program.string() + ": cannot be started (error " +
                               std::to_string(GetLastError()) + ")");
    }
  }
  CloseHandle(pi.hThread);
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  ProgramRun r;
  r.exit_code = static_cast<int>(code);
  r.out = text_of(out_path);
  r.err = text_of(err_path);
  return r;
}

}  // namespace testkit
