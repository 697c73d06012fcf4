// screenc: the build-time compiler of the art sources.
//
//   screenc screens  --namespace NS --include NAME.h --out-header H --out-source CPP
//                    --settings settings.conf A.screen...
//   screenc art      --namespace NS --include NAME.h --out-header H --out-source CPP A.art...
//   screenc settings --out-header H settings.conf
//
// Any fault in a source stops it with "file:line:column: message" and exit code 2.
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "art/cpp_emit.h"
#include "art/error.h"
#include "art/screen_source.h"
#include "art/settings.h"
#include "art/text_art.h"
#include "pc/quoted.h"
#include "platform/utf8.h"

namespace {

// Turns art or settings sources into generated C++ text. parse_args() fills an Args, and run()
// picks the mode, loads the inputs, builds the output in memory and writes it last, so a fault in
// a source leaves earlier outputs as they were. Faults in sources travel as ArtError to main(),
// which prints them and returns 2; other exceptions give 70. A wrong command line ends the process
// inside usage() instead, without returning to its caller.
struct Args {
  std::string mode, ns, include, out_header, out_source, settings;
  std::vector<std::string> inputs;
};

[[noreturn]] void usage(const std::string& why) {
  std::fprintf(stderr, "screenc: %s\n", why.c_str());
  std::fprintf(
      stderr,
      "usage: screenc screens|art --namespace NS --include NAME.h --out-header H --out-source CPP "
      "[--settings FILE] SOURCES...\n       screenc settings --out-header H FILE\n");
  std::exit(2);
}

Args parse_args(int argc, char** argv) {
  if (argc < 2) usage("no mode");
  Args a;
  a.mode = argv[1];
  // Maps each option to the field of a that takes its value; a repeated option overwrites the
  // earlier value, and arguments that do not start with "--" become inputs in the order given.
  const std::map<std::string, std::string*> options = {{"--namespace", &a.ns},
                                                       {"--include", &a.include},
                                                       {"--out-header", &a.out_header},
                                                       {"--out-source", &a.out_source},
                                                       {"--settings", &a.settings}};
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    auto it = options.find(arg);
    if (it != options.end()) {
      if (i + 1 >= argc) usage(arg + " needs a value");
      *it->second = argv[++i];
    } else if (arg.rfind("--", 0) == 0) {
      usage("unknown option " + arg);
    } else {
      a.inputs.push_back(arg);
    }
  }
  if (a.out_header.empty()) usage("--out-header is required");
  // The mode word itself is not checked here: run() rejects an unknown one, but only after it has
  // passed these tests like "art".
  if (a.mode != "settings" && (a.ns.empty() || a.include.empty() || a.out_source.empty()))
    usage("--namespace, --include and --out-source are required");
  if (a.mode == "screens" && a.settings.empty()) usage("--settings is required");
  return a;
}

void write_text(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  // A failed open or write leaves the stream in a failed state, and flushing brings out errors
  // still hidden in the buffer, so this one test covers them all.
  if (!out.flush()) throw artfmt::ArtError(path, "cannot write the file");
}

int run(const Args& a) {
  using namespace artfmt;
  if (a.mode == "settings") {
    if (a.inputs.size() != 1) usage("settings takes one file");
    write_text(a.out_header, emit_settings_header(Settings::load(a.inputs[0])));
    return 0;
  }
  EmittedFiles files;
  if (a.mode == "screens") {
    const Settings settings = Settings::load(a.settings);
    std::vector<NamedScreen> screens;
    // Screen name to the file that first used it. The lookup comes before the entry is made, so
    // the message names the later file as the faulty one and the earlier as the other.
    std::map<std::string, std::string> seen;
    for (const auto& path : a.inputs) {
      const ScreenSource src = load_screen(path);
      if (seen.count(src.name))
        throw ArtError(path, "screen " + pc::quoted(src.name) + " is also in " + seen[src.name]);
      seen[src.name] = path;
      screens.push_back({src.name, path, compose(src, settings)});
    }
    files = emit_screens(screens, a.ns, a.include);
  } else if (a.mode == "art") {
    std::vector<TextArtPiece> pieces;
    std::map<std::string, std::string> seen;
    for (const auto& path : a.inputs) {
      // One file can hold several pieces, and seen spans all files, so a name used twice within
      // one file is caught too.
      for (auto& p : parse_text_art(read_file_bytes(path), path)) {
        if (seen.count(p.name))
          throw ArtError(path, p.line, 0,
                         "piece " + pc::quoted(p.name) + " is also in " + seen[p.name]);
        // Recorded before the move below, which may leave p.name empty.
        seen[p.name] = path;
        pieces.push_back(std::move(p));
      }
    }
    files = emit_text_art(pieces, a.ns, a.include);
  } else {
    usage("unknown mode " + a.mode);
  }
  // Both texts are complete by now; the header goes first, so a failure there leaves the source
  // file unwritten.
  write_text(a.out_header, files.header);
  write_text(a.out_source, files.source);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  platform::Utf8Arguments utf8_args(argc, argv);
  argc = utf8_args.argc(), argv = utf8_args.argv();
  try {
    return run(parse_args(argc, argv));
  } catch (const artfmt::ArtError& e) {
    // write_text() reports failure as ArtError too, so an output that cannot be written also ends
    // with 2.
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "screenc: internal error: %s\n", e.what());
    return 70;
  } catch (...) {
    std::fprintf(stderr, "screenc: internal error\n");
    return 70;
  }
}
