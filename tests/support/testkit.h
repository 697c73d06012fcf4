// Test support: an emulated PC on the headless host with the virtual clock,
// driven by a key script, with helpers to read the screen back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "hosts/headless.h"
#include "pc/machine.h"

namespace testkit {

class Pc {
 public:
  // `keys` is key-script text (see pc/keyscript.h); an empty script means the
  // first key wait ends the run as "key script ended" (exit code 255).
  explicit Pc(std::string_view keys = "");
  ~Pc();  // removes dir()
  Pc(const Pc&) = delete;
  Pc& operator=(const Pc&) = delete;

  pc::Machine& machine() { return machine_; }
  hosts::HeadlessHost& host() { return host_; }
  pc::Console& con() { return machine_.console(); }
  pc::Vga& vga() { return machine_.vga(); }
  std::uint64_t now_ms() const { return machine_.clock().now_ms(); }
  std::uint64_t now_us() const { return machine_.clock().now_us(); }

  // Runs `program`; returns its exit code (0 when it returns normally).  Exit
  // guards run as in a real run.  machine().exit_reason tells why the machine
  // ended a run ("key script ended", a run-time error report).
  int run(const std::function<void(pc::Machine&)>& program);

  // The text page: 25 lines of 80 characters as UTF-8, joined by '\n'.
  std::string screen_text() const;
  // One row (1..25) as UTF-8, or part of it.
  std::string row_text(int row, int column = 1, int count = 80) const;
  std::uint8_t char_at(int column, int row) const;
  std::uint8_t attr_at(int column, int row) const;
  pc::TextScreen text_page() const;

  // A scratch directory, made fresh for this Pc and used as the DOS current directory.
  const std::filesystem::path& dir() const { return dir_; }
  std::string read_file(const std::string& name) const;  // raw bytes; `name` in UTF-8

 private:
  hosts::HeadlessHost host_;
  pc::Machine machine_;
  std::filesystem::path dir_;
};

// A temporary directory removed at scope exit.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace testkit
