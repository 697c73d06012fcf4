// Test support: a headless PC on the virtual clock with a scratch directory.
#include "testkit.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "pc/cp437.h"
#include "pc/keyscript.h"
#include "pc/text_page.h"
#include "platform/utf8.h"

namespace testkit {
namespace {

// A new directory of a random name in the system's temporary folder: made
// by this call (create_directory says so), never one that was there.
std::filesystem::path make_temp_dir() {
  thread_local std::mt19937_64 random{std::random_device{}()};  // threads may make them at once
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path dir =
        base / platform::path_of("bbs-test-" + std::to_string(random() % 1000000000));
    std::error_code ec;
    if (std::filesystem::create_directory(dir, ec)) return dir;
  }
  throw std::runtime_error("cannot make a temporary directory");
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
  // The name is UTF-8, as the DOS layer makes the host's names (a path made
  // of a plain string would take Windows' ANSI code page).
  const std::u8string utf8(name.begin(), name.end());
  std::ifstream in(dir_ / std::filesystem::path(utf8), std::ios::binary);
  if (!in) return {};
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TempDir::TempDir() : path_(make_temp_dir()) {}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace testkit
