/*
 * Takes a program from its command line to its exit code inside the page. Arguments and the key
 * script are read before a machine exists, so a mistake there is reported to the page directly.
 * After that, each way out of the program, by return or by exception, meets at the same closing
 * steps: exit guards, audio detached, then the host told of the end.
 */
#include "hosts/web/boot.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>

#include "hosts/web/page.h"
#include "hosts/web/web_host.h"
#include "pc/keyscript.h"
#include "pc/machine.h"

namespace hosts::web {
namespace {

constexpr int exit_usage = 2;
constexpr int exit_internal = 70;
constexpr const char* dos_dir = "/dos";
constexpr const char* program_dir = "/program";

struct Arguments {
  std::string keys_file;
  std::string block_file;
};

// When an option is repeated the last one wins, and an empty value such as "--keys=" counts as the
// option not being given.
Arguments parse(int argc, char** argv) {
  Arguments a;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg(argv[i]);
    if (arg.starts_with("--keys=")) {
      a.keys_file = arg.substr(7);
    } else if (arg.starts_with("--block=")) {
      a.block_file = arg.substr(8);
    } else {
      throw std::invalid_argument("unknown argument '" + std::string(arg) + "'");
    }
  }
  return a;
}

std::string read_text(const std::string& path) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"),
                                                           std::fclose);
  if (!in) throw std::invalid_argument(path + ": cannot read");
  std::string text;
  char buf[4096];
  while (const std::size_t n = std::fread(buf, 1, sizeof buf, in.get())) text.append(buf, n);
  // fread gives 0 both at the end of the file and on an error; only ferror tells a whole script
  // from a cut one.
  if (std::ferror(in.get())) throw std::invalid_argument(path + ": cannot read");
  return text;
}

void report(const std::string& name, const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", name.c_str(), what.c_str());
}

}  // namespace

int boot(int argc, char** argv, const WebProgram& program) {
  Arguments args;
  std::vector<pc::ScriptKey> keys;
  try {
    args = parse(argc, argv);
    if (!args.keys_file.empty()) keys = pc::parse_key_script(read_text(args.keys_file), "keys");
  } catch (const std::exception& e) {
    report(program.name, e.what());
    // The text spells out the value of exit_usage, so the two must change together.
    page_finished(exit_usage, (std::string("Exit code 2: ") + e.what()).c_str(), 0);
    return exit_usage;
  }

  std::filesystem::create_directories(dos_dir);
  page_watch_files(dos_dir);
  // The host is declared before the machine that refers to it, and so is destroyed after it.
  WebHost host(args.keys_file.empty());
  pc::Machine machine(host, pc::ClockKind::real);
  machine.program_name = program.name;
  machine.dos().set_current_dir(dos_dir);
  machine.dos().set_program_dir(program_dir);
  if (!args.keys_file.empty()) machine.set_key_script(std::move(keys));

  int code = 0;
  std::string message;
  try {
    machine.set_audio_out(host.audio());
    program.run(machine, args.block_file);
  } catch (const pc::ProgramExit& e) {
    code = e.code;
  } catch (const std::exception& e) {
    message = std::string("internal error: ") + e.what();
    code = exit_internal;
  } catch (...) {
    message = "internal error";
    code = exit_internal;
  }
  // The guards run while the audio output is still attached, because a guard may need it to stop a
  // tune.
  machine.run_exit_guards();
  machine.set_audio_out(nullptr);
  // A reason already set on the machine wins over the message built here.
  if (machine.exit_reason.empty()) machine.exit_reason = message;
  host.finish(machine, code);
  if (!machine.exit_reason.empty()) report(program.name, machine.exit_reason);
  return code;
}

}  // namespace hosts::web
