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
// path elsewhere.  The current directory is held open from the start, so a
// rename of it or a link planted at its old path changes nothing.
//
// A file being written lives under a hidden temporary name and takes its
// name when it is closed: an earlier file of that name stays whole until
// then, and a link standing at the name is replaced, never written through.
// A directory, FIFO or device at the name gives error 5 at once.  A file
// left unfinished (the program ended before the close) is kept beside its
// name as NAME.partial, and a note says so on standard error.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "pc/dir_files.h"

namespace pc {

class Dos;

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
  // Closes without a check (the program is ending) and keeps what was
  // written as NAME.partial.  A TextFile never outlives its Dos.
  ~TextFile();
  bool is_open() const { return fp_ != nullptr; }

 private:
  friend class Dos;
  // Closes the stream unchecked and keeps the fragment, with a note.
  void abandon();

  Dos* dos_ = nullptr;
  NewFile file_;
  std::FILE* fp_ = nullptr;
  std::string name_;  // as given, CP437
};

class Dos {
 public:
  explicit Dos(Machine& machine);

  // The directory the program runs in (the process's current directory by
  // default), held open from here on.
  void set_current_dir(const std::filesystem::path& dir) { cwd_ = HeldDir(dir); }
  const HeldDir& current_dir() const { return cwd_; }
  // The directory of the data files shipped with the program (empty when
  // unknown): they are looked up there when the current directory lacks them.
  void set_program_dir(std::filesystem::path dir) { program_dir_ = std::move(dir); }
  const std::filesystem::path& program_dir() const { return program_dir_; }

  // Where a CP437 name in the current directory lives on this system, or an
  // empty path when the name is not a valid DOS file name.  As on DOS, the
  // case of the letters does not matter: an existing file whose name differs
  // only in case is that file.
  std::filesystem::path host_path(std::string_view cp437_name) const;
  // The same as the name of an entry of the current directory (UTF-8), or
  // an empty string for a name that is not a valid DOS file name.
  std::string host_name(std::string_view cp437_name) const;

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
  friend class TextFile;
  // A line for standard error after the run.
  void note(std::string line);

  Machine& m_;
  HeldDir cwd_;
  std::filesystem::path program_dir_;
};

// The DOS I/O error number for a system errno.
int dos_error_from_errno(int err);

}  // namespace pc
