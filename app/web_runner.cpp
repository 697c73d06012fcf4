// The runner of the browser edition (see app/runner.h): the machine on the
// web host, the key script and options the page passed, the run, the exit
// guards and the end, with the exit codes the native runner gives.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/key_script_file.h"
#include "app/runner.h"
#include "app/usage_error.h"
#include "hosts/web/page.h"
#include "hosts/web/web_host.h"
#include "pc/exit_codes.h"
#include "pc/machine.h"

namespace app {
namespace {

constexpr const char* dos_dir = "/dos";
constexpr const char* program_dir = "/program";

// Reads the page's arguments into the program's options; returns the key
// script's file (empty: none).  Throws UsageError.
std::string parse(int argc, char** argv, const ProgramInfo& info) {
  std::string keys_file;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg(argv[i]);
    if (arg.starts_with("--keys=")) {
      keys_file = arg.substr(7);
      continue;
    }
    const ProgramOption* option = nullptr;
    for (const ProgramOption& o : info.options)
      if (arg.starts_with(o.name + "=")) option = &o;
    if (!option) throw UsageError("unknown argument '" + std::string(arg) + "'");
    const std::string value(arg.substr(option->name.size() + 1));
    std::error_code ec;
    if (option->existing_file && !std::filesystem::is_regular_file(value, ec))
      throw UsageError(option->name + ": file does not exist: " + value);
    if (!option->choices.empty() &&
        std::find(option->choices.begin(), option->choices.end(), value) == option->choices.end())
      throw UsageError(option->name + ": " + value + " is not one of the choices");
    *option->value = value;
  }
  return keys_file;
}

void report(const std::string& name, const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", name.c_str(), what.c_str());
}

// The page's arguments read and the key script loaded: false after a
// usage error, reported.  Never inlined into run_main: the functions on the
// way to a wait carry the wait transform's code (ASYNCIFY), and this one
// does not wait.
[[gnu::noinline]] bool read_arguments(int argc, char** argv, const ProgramInfo& info,
                                      std::string& keys_file, std::vector<pc::ScriptKey>& keys) {
  try {
    keys_file = parse(argc, argv, info);
    if (!keys_file.empty()) keys = read_key_script(keys_file);
    if (info.load_inputs) info.load_inputs();
    return true;
  } catch (const UsageError& e) {
    report(info.name, e.what());
    page_finished(pc::exit_code::usage,
                  hosts::web::end_line(pc::exit_code::usage, e.what()).c_str(), 0);
    return false;
  }
}

}  // namespace

int run_main(int argc, char** argv, const ProgramInfo& info) {
  std::string keys_file;
  std::vector<pc::ScriptKey> keys;
  if (!read_arguments(argc, argv, info, keys_file, keys)) return pc::exit_code::usage;

  std::filesystem::create_directories(dos_dir);
  page_watch_files(dos_dir);
  hosts::web::WebHost host(keys_file.empty());
  pc::Machine machine(host, pc::ClockKind::real);
  machine.program_name = info.name;
  machine.dos().set_current_dir(dos_dir);
  machine.dos().set_program_dir(program_dir);
  if (!keys_file.empty()) machine.set_key_script(std::move(keys));

  int code = 0;
  std::string message;
  try {
    machine.set_audio_out(host.audio());
    info.run(machine);
  } catch (const pc::ProgramExit& e) {
    code = e.code;
  } catch (const UsageError& e) {
    message = e.what();
    code = pc::exit_code::usage;
  } catch (const std::exception& e) {
    message = std::string("internal error: ") + e.what();
    code = pc::exit_code::internal;
  } catch (...) {
    message = "internal error";
    code = pc::exit_code::internal;
  }
  machine.run_exit_guards();
  machine.set_audio_out(nullptr);
  if (machine.exit_reason.empty()) machine.exit_reason = message;
  host.finish(machine, code);
  if (!machine.exit_reason.empty()) report(info.name, machine.exit_reason);
  return code;
}

}  // namespace app
