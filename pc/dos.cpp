// DOS text files with the run-time library's output check, and program end.
//
// A file the program names in CP437 lives in the DOS current directory, its
// name turned into UTF-8 for the host's file system.  Every operation checks
// its result, writes included (the data is flushed and the close checked),
// so a full disk shows as error 101 at the latest when the file is closed.
// The file is made and named through the held current directory.
#include "pc/dos.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "pc/cp437.h"
#include "pc/machine.h"
#include "pc/quoted.h"
#include "platform/utf8.h"

namespace pc {
namespace {

constexpr int err_file_not_found = 2;
constexpr int err_path_not_found = 3;
constexpr int err_too_many_open_files = 4;
constexpr int err_access_denied = 5;
constexpr int err_disk_write = 101;
constexpr int err_file_not_open = 103;
constexpr int err_invalid_name = 123;
constexpr int err_write_protected = 150;
constexpr int err_drive_not_ready = 152;

std::string_view dos_error_text(int number) {
  switch (number) {
    case err_file_not_found:
      return "file not found";
    case err_path_not_found:
      return "path not found";
    case err_too_many_open_files:
      return "too many open files";
    case err_access_denied:
      return "file access denied";
    case err_disk_write:
      return "disk write error";
    case err_file_not_open:
      return "file not open";
    case err_invalid_name:
      return "invalid file name";
    case err_write_protected:
      return "disk is write-protected";
    case err_drive_not_ready:
      return "drive not ready";
    default:
      return "I/O error";
  }
}

bool valid_dos_name(std::string_view name) {
  // A DOS name never begins with a dot ("." and ".." are the directories);
  // on this system such a name would also be a hidden file.
  if (name.empty() || name.front() == '.') return false;
  for (char ch : name) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) return false;
    if (std::string_view(" \"*+,/:;<=>?[\\]|").find(static_cast<char>(c)) != std::string_view::npos)
      return false;
  }
  return true;
}

// The name as today's user reads it: UTF-8, with no control characters.
std::string printable_name(std::string_view cp437_name) {
  std::string s = cp437::to_utf8(cp437_name);
  for (char& c : s) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return s;
}

}  // namespace

int dos_error_from_errno(int err) {
  switch (err) {
    case ENOENT:
      return err_file_not_found;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return err_path_not_found;
    case EMFILE:
    case ENFILE:
      return err_too_many_open_files;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EEXIST:
    case ETXTBSY:
    case EBUSY:
      return err_access_denied;
    case EROFS:
      return err_write_protected;
    case EINVAL:
    case EILSEQ:
      return err_invalid_name;
    case ENXIO:
    case ENODEV:
      return err_drive_not_ready;
    case EBADF:
      return err_file_not_open;
    default:
      return err_disk_write;  // ENOSPC, EIO, EFBIG, EDQUOT and the rest
  }
}

TextFile::~TextFile() {
  abandon();
}

void TextFile::abandon() {
  if (fp_) std::fclose(fp_);
  fp_ = nullptr;
  const std::string kept = file_.keep_partial();
  if (!kept.empty() && dos_)
    dos_->note(printable_name(name_) + " was not finished: what was written is kept as " +
               printable(kept));
}

Dos::Dos(Machine& machine) : m_(machine), cwd_(std::filesystem::path()) {}

std::string Dos::host_name(std::string_view cp437_name) const {
  if (!valid_dos_name(cp437_name)) return {};
  // DOS names know no case: "QORAPP.DAT" from a DOS disk is "QORapp.dat".
  return cwd_.match_ignoring_case(cp437::to_utf8(cp437_name));
}

std::filesystem::path Dos::host_path(std::string_view cp437_name) const {
  const std::string name = host_name(cp437_name);
  if (name.empty()) return {};
  std::error_code ec;
  const std::filesystem::path dir =
      cwd_.path().empty() ? std::filesystem::current_path(ec) : cwd_.path();
  return dir / platform::path_of(name);
}

void Dos::create(TextFile& f, std::string_view cp437_name) {
  if (f.fp_) {
    // Rewrite of an open file closes it first.
    std::FILE* fp = f.fp_;
    f.fp_ = nullptr;
    if (std::fclose(fp) == 0) {
      f.file_.commit();
    } else {
      f.abandon();
    }
  }
  const std::string name = host_name(cp437_name);
  if (name.empty()) io_error(err_invalid_name, "not a valid DOS file name", cp437_name, "creating");
  f.dos_ = this;
  f.name_ = std::string(cp437_name);
  if (FileError e = f.file_.create(cwd_, name)) {
    // Creating a file can only miss a directory on the way to it.
    int number = e.err == ENOENT ? err_path_not_found : dos_error_from_errno(e.err);
    io_error(number, e.reason, cp437_name, "creating");
  }
  std::FILE* fp = f.file_.open_stream();
  if (!fp) {
    const int err = errno;
    f.file_.discard();
    io_error(dos_error_from_errno(err), std::strerror(err), cp437_name, "creating");
  }
  f.fp_ = fp;
}

void Dos::write(TextFile& f, std::string_view cp437) {
  if (!f.fp_) io_error(err_file_not_open, "the file is not open", f.name_, "writing");
  if (cp437.empty()) return;
  errno = 0;
  // An empty write passes no buffer to fwrite (its data pointer may be null).
  if ((!cp437.empty() && std::fwrite(cp437.data(), 1, cp437.size(), f.fp_) != cp437.size()) ||
      std::ferror(f.fp_)) {
    int err = errno ? errno : EIO;
    io_error(dos_error_from_errno(err), std::strerror(err), f.name_, "writing");
  }
}

void Dos::writeln(TextFile& f, std::string_view cp437) {
  write(f, cp437);
  write(f, "\r\n");
}

void Dos::close(TextFile& f) {
  if (!f.fp_) io_error(err_file_not_open, "the file is not open", f.name_, "closing");
  std::FILE* fp = f.fp_;
  f.fp_ = nullptr;
  int err = 0;
  errno = 0;
  if (std::fflush(fp) != 0 || std::ferror(fp)) err = errno ? errno : EIO;
  errno = 0;
  if (std::fclose(fp) != 0 && err == 0) err = errno ? errno : EIO;
  if (err) {
    f.abandon();
    io_error(dos_error_from_errno(err), std::strerror(err), f.name_, "writing");
  }
  // Complete: it takes its name, over whatever plain file or link stands there.
  if (FileError e = f.file_.commit()) {
    f.abandon();
    // Only a directory vanished under the program hides the name from it.
    int number = e.err == ENOENT ? err_path_not_found : dos_error_from_errno(e.err);
    io_error(number, e.reason, f.name_, "closing");
  }
}

void Dos::note(std::string line) {
  m_.notes.push_back(std::move(line));
}

void Dos::io_error(int number, std::string_view reason, std::string_view cp437_name,
                   std::string_view action) {
  // The run-time library's report, on the DOS screen on a line of its own.
  Console& con = m_.console();
  if (m_.vga().cursor_column() != 0) {
    con.put('\r', true);
    con.put('\n', true);
  }
  std::string report = "Runtime error " + std::to_string(number) + ".\r\n";
  for (char c : report) con.put(static_cast<std::uint8_t>(c), true);
  // And one line for today's user.
  m_.exit_reason = "runtime error " + std::to_string(number) + " (" +
                   std::string(dos_error_text(number)) + ") " + std::string(action) + " " +
                   printable_name(cp437_name) + ": " + std::string(reason);
  m_.exit(number);
}

void Dos::exit(int code) {
  m_.exit(code);
}

}  // namespace pc
