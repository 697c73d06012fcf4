// DOS as the programs use it: text files with the run-time library's output
// check, and program end with an exit code.
//
// Every file operation is checked: on failure the run-time error report is
// written (on the DOS screen, "Runtime error N.", and on standard error a
// line naming the number, the reason and the file for today's user) and the
// program ends with N as its exit code.  Numbers: 2 file not found, 3 path
// not found, 4 too many open files, 5 access denied, 101 disk write error,
// 103 file not open, 150 disk write-protected, 123 invalid file name.
//
// File names come from the program in CP437 and must be plain DOS names in
// the current directory: control characters, space and " * + , / : ; < = > ?
// [ \ ] | make the creation fail with error 123, so no typed text can name a
// path elsewhere.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

class Machine;

// Thrown to end the program; caught by the program's main after every guard
// on the way has run.
struct ProgramExit {
  int code;
};

class TextFile {
 public:
  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  ~TextFile();  // closes without a check (the program is ending)
  bool is_open() const { return fp_ != nullptr; }

 private:
  friend class Dos;
  std::FILE* fp_ = nullptr;
  std::string name_;  // as given, CP437
};

class Dos {
 public:
  explicit Dos(Machine& machine);

  // The directory the program runs in (the process's current directory by default).
  void set_current_dir(std::filesystem::path dir) { cwd_ = std::move(dir); }
  const std::filesystem::path& current_dir() const { return cwd_; }
  // The directories holding the data files shipped with the program, in the
  // order they are searched when the current directory lacks a file (none by
  // default).
  void set_data_dirs(std::vector<std::filesystem::path> dirs) { data_dirs_ = std::move(dirs); }
  const std::vector<std::filesystem::path>& data_dirs() const { return data_dirs_; }

  // Where a CP437 name in the current directory lives on this system, or an
  // empty path when the name is not a valid DOS file name.  As on DOS, the
  // case of the letters does not matter: an existing file whose name differs
  // only in case is that file.
  std::filesystem::path host_path(std::string_view cp437_name) const;

  // Text files (Rewrite, Write, Writeln, Close), each with the output check.
  void create(TextFile& f, std::string_view cp437_name);
  void write(TextFile& f, std::string_view cp437);
  void writeln(TextFile& f, std::string_view cp437 = {});
  void close(TextFile& f);

  // Ends the program with an I/O error report: "Runtime error N." on the DOS
  // screen, and in machine.exit_reason (for standard error) the number, its
  // meaning, what was being done (`action`), the file and the system's reason.
  [[noreturn]] void io_error(int number, std::string_view reason, std::string_view cp437_name,
                             std::string_view action = "using");

  // Ends the program (DOS function 4Ch).
  [[noreturn]] void exit(int code);

 private:
  Machine& m_;
  std::filesystem::path cwd_;
  std::vector<std::filesystem::path> data_dirs_;
};

// The DOS I/O error number for a system errno.
int dos_error_from_errno(int err);

}  // namespace pc
