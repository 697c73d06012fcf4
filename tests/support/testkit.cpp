// Test support: a headless PC on the virtual clock with a scratch directory.
#include "testkit.h"

#include <signal.h>
#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "pc/cp437.h"
#include "pc/keyscript.h"
#include "pc/text_page.h"

namespace testkit {
namespace {

std::filesystem::path make_temp_dir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "bbs-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in place, so the pattern has to be a writable
  // string.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary directory");
  return pattern;
}

std::string cells_utf8(const pc::Vga& vga, int column, int row, int count) {
  std::string line;
  // Columns count from 1 and the loop stops at the right edge: column 70 with count 80 yields 11
  // characters on an 80-column page.
  for (int col = column; col < column + count && col <= pc::text_columns; ++col) {
    const std::uint8_t ch = pc::ConstTextPage(vga.b800()).char_at(col, row);
    line += static_cast<char>(ch == 0 ? ' ' : ch);  // a NUL cell shows blank
  }
  return pc::cp437::to_utf8(line);
}

}  // namespace

// The machine is built on host_, which is declared before it and so is constructed first and
// destroyed last.
Pc::Pc(std::string_view keys)
    : machine_(host_, pc::ClockKind::virtual_time), dir_(make_temp_dir()) {
  machine_.set_key_script(pc::parse_key_script(keys, "<test keys>"));
  machine_.dos().set_current_dir(dir_);
  machine_.program_name = "test";
}

Pc::~Pc() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

int Pc::run(const std::function<void(pc::Machine&)>& program) {
  int code = 0;
  try {
    program(machine_);
  } catch (const pc::ProgramExit& e) {
    code = e.code;
  }
  // Reached after a normal return and after ProgramExit; another exception leaves run() before the
  // guards.
  machine_.run_exit_guards();
  return code;
}

std::string Pc::screen_text() const {
  std::string page;
  for (int row = 1; row <= pc::text_rows; ++row) {
    if (row > 1) page += '\n';
    page += row_text(row);
  }
  return page;
}

std::string Pc::row_text(int row, int column, int count) const {
  return cells_utf8(machine_.vga(), column, row, count);
}

std::uint8_t Pc::char_at(int column, int row) const {
  return pc::ConstTextPage(machine_.vga().b800()).char_at(column, row);
}

std::uint8_t Pc::attr_at(int column, int row) const {
  return pc::ConstTextPage(machine_.vga().b800()).attr_at(column, row);
}

pc::TextScreen Pc::text_page() const {
  pc::TextScreen page{};
  machine_.vga().b800().read(0, page.data(), page.size());
  return page;
}

std::string Pc::read_file(const std::string& name) const {
  std::ifstream in(dir_ / name, std::ios::binary);
  // A file that cannot be opened reads as empty, the same as an empty file.
  if (!in) return {};
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

FileSizeLimit::FileSizeLimit(std::uint64_t bytes) {
  rlimit lim{};
  getrlimit(RLIMIT_FSIZE, &lim);
  old_soft_ = lim.rlim_cur;
  // The signal is ignored before the limit drops, since by default SIGXFSZ kills the process
  // instead of letting the write fail.
  old_handler_ = signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit changes; the hard one stays, so the destructor can raise the soft limit
  // again without privileges.
  lim.rlim_cur = static_cast<rlim_t>(bytes);
  if (setrlimit(RLIMIT_FSIZE, &lim) != 0) throw std::runtime_error("cannot limit file sizes");
}

FileSizeLimit::~FileSizeLimit() {
  rlimit lim{};
  getrlimit(RLIMIT_FSIZE, &lim);
  lim.rlim_cur = static_cast<rlim_t>(old_soft_);
  setrlimit(RLIMIT_FSIZE, &lim);
  // The handler comes back last, when the lowered limit is no longer in force.
  signal(SIGXFSZ, old_handler_);
}

TempDir::TempDir() : path_(make_temp_dir()) {}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace testkit
