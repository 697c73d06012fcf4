// The interview programs as a whole under random key streams, on the
// headless PC with the virtual clock, in a scratch directory.
//
// The first byte picks the program (memberapp or boardapp) and its sound
// device; each further byte is a key (Enter, Esc, Space, Tab, the arrows,
// Home, End, Del, Backspace, Alt+D, printable characters, now and then
// Ctrl+Break); when they run out the run ends as the key script's end does.
// Checked on every input:
// - the run ends with one of the program's exit codes: 0 or 1 at its normal
//   end, 255 after Ctrl+Break or the keys' end, 123 when the abbreviation
//   typed cannot name a file; nothing else (no other I/O error, no crash);
// - the directory holds nothing but application files named as the program
//   names them (and the tune);
// - after a normal end every application file is whole: its lines ended by
//   CR LF, as many as the program's file has.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "boardapp/program.h"
#include "hosts/headless.h"
#include "memberapp/program.h"
#include "pc/machine.h"
#include "pc/scancodes.h"

namespace {

namespace fs = std::filesystem;

void check(bool ok) {
  if (!ok) std::abort();
}

pc::ScriptKey key(pc::KeyPress k) {
  return pc::typed(k);
}

pc::ScriptKey key_for(std::uint8_t b) {
  if (b == 0xFF) {
    pc::ScriptKey k;
    k.kind = pc::ScriptKey::Kind::ctrl_break;
    return k;
  }
  switch (b % 24) {
    case 0:
    case 1:
    case 2:
      return key(pc::keypress::enter);  // Enter, often: forms have many fields
    case 3:
      return b < 0x40 ? key(pc::keypress::esc) : key(pc::keypress::enter);  // Esc, now and then
    case 4:
      return key(pc::keypress::space);
    case 5:
      return key(pc::keypress::tab);
    case 6:
      return key(pc::keypress::up);
    case 7:
      return key(pc::keypress::down);
    case 8:
      return key(pc::keypress::left);
    case 9:
      return key(pc::keypress::right);
    case 10:
      return key(pc::keypress::home);
    case 11:
      return key(pc::keypress::end);
    case 12:
      return key(pc::keypress::del);
    case 13:
      return key(pc::keypress::backspace);
    case 14:
      return key(pc::keypress::alt_d);
    default:
      return key({pc::scan::letter('q'), static_cast<std::uint8_t>(32 + b % 95)});
  }
}

const fs::path& scratch_dir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("bbs-programs-fuzz-" + std::to_string(getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Whether the bytes are whole lines ended by CR LF, `lines` of them.
bool whole(const std::string& bytes, std::size_t lines) {
  std::size_t count = 0, at = 0;
  while (at < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) return false;
    ++count;
    at = end + 2;
  }
  return count == lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const bool member = (data[0] & 1) == 0;
  // The device: the PC speaker or no sound ('a' or 'p' in both lists).
  std::vector<pc::ScriptKey> keys;
  keys.push_back(key(data[0] & 2 ? pc::KeyPress{pc::scan::letter('p'), 'p'}
                                 : pc::KeyPress{pc::scan::letter('a'), 'a'}));
  for (std::size_t i = 1; i < size && keys.size() < 3000; ++i) keys.push_back(key_for(data[i]));

  const fs::path& dir = scratch_dir();
  for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());

  hosts::HeadlessHost host;
  pc::Machine machine(host, pc::ClockKind::virtual_time);
  machine.dos().set_current_dir(dir);
  machine.dos().set_program_dir(BBS_TUNE_DIR);
  machine.set_key_script(std::move(keys));
  int code = 0;
  try {
    if (member)
      memberapp::run(machine);
    else
      boardapp::run(machine);
  } catch (const pc::ProgramExit& e) {
    code = e.code;
  }
  machine.run_exit_guards();

  check(code == 0 || code == 1 || code == 255 || code == 123);
  // Only application files are left: complete ones, and after a run that
  // was cut short the fragment of the one it was writing, as NAME.partial.
  // No temporary file is ever left behind.
  const std::string suffix = member ? "!QOR.app" : "-VEXO.app";
  const auto ends_with = [](const std::string& name, const std::string& end) {
    return name.size() >= end.size() &&
           name.compare(name.size() - end.size(), end.size(), end) == 0;
  };
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (ends_with(name, suffix + ".partial")) {
      check(code != 0 && code != 1);
      continue;
    }
    check(ends_with(name, suffix));
    check(whole(read(e.path()), member ? 60 : 61));
  }
  return 0;
}
