// screentool: screens to and from the ANSI editors' formats, for artists.
//
//   screentool export SRC.screen OUT.{bin,ans,xb,png} [--settings FILE]
//   screentool import IN.{bin,ans,xb,pcb,adf} OUT.screen [--rows=FIRST-LAST] [--name NAME]
//                     [--fresh] [--settings FILE]
//   screentool png IN.{screen,bin,ans,xb,pcb,adf} OUT.png [--rows=FIRST-LAST] [--settings FILE]
//
// Export writes the screen as the program shows it, settings placed.  Import
// over an existing OUT.screen keeps that source's name, keys and `place` lines
// and takes the placed settings out again (--fresh starts a new source); art
// that comes back unchanged leaves the source untouched.
// A fault stops it with "file:line:column: message" and exit code 2.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/data_files.h"
#include "app/snapshot.h"
#include "art/error.h"
#include "art/formats.h"
#include "art/screen_source.h"
#include "art/screen_writer.h"
#include "art/settings.h"
#include "pc/dir_files.h"
#include "pc/quoted.h"
#include "pc/renderer.h"
#include "pc/vga.h"
#include "platform/signals.h"
#include "platform/utf8.h"

namespace {

using artfmt::ArtError;

// An output that cannot be written: the message names it and says why.
struct OutputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

constexpr const char* usage_text =
    "usage: screentool export SRC.screen OUT.{bin,ans,xb,png} [--settings FILE]\n"
    "       screentool import IN.{bin,ans,xb,pcb,adf} OUT.screen [--rows=FIRST-LAST]\n"
    "                         [--name NAME] [--fresh] [--settings FILE]\n"
    "       screentool png IN.{screen,bin,ans,xb,pcb,adf} OUT.png [--rows=FIRST-LAST]\n"
    "                      [--settings FILE]\n";

constexpr const char* details_text =
    "\n"
    "  export    write a screen source as the programs show it (.png: rendered)\n"
    "  import    take an editor's file back into a screen source; over an\n"
    "            existing source its name, keys and place lines are kept\n"
    "  png       render any screen as the programs show it\n"
    "  --rows=FIRST-LAST\n"
    "                   the 25 rows to take of a longer piece (e.g. --rows=26-50)\n"
    "  --name NAME      the name of an imported screen\n"
    "  --fresh          import into a new source, ignoring an existing OUT.screen\n"
    "  --settings FILE  the texts of the place lines (default: the settings.conf\n"
    "                   shipped with the programs)\n";

struct Args {
  std::string command, in, out, name, settings;  // empty: the shipped settings.conf
  bool fresh = false;
  artfmt::RowRange rows;
};

artfmt::Settings load_settings(const Args& a) {
  return artfmt::Settings::load(
      a.settings.empty() ? platform::utf8_of(data_files::locate("settings.conf")) : a.settings);
}

[[noreturn]] void usage(const std::string& why) {
  std::fprintf(stderr, "screentool: %s\n%s", pc::printable_message(why).c_str(), usage_text);
  std::exit(2);
}

Args parse_args(int argc, char** argv) {
  Args a;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(usage_text, stdout);
      std::fputs(details_text, stdout);
      std::exit(0);
    } else if (arg == "--name" || arg == "--settings") {
      if (i + 1 >= argc) usage(arg + " needs a value");
      (arg == "--name" ? a.name : a.settings) = argv[++i];
      // The name goes in the source's 'screen' line, which takes no other.
      if (arg == "--name" && !artfmt::is_identifier(a.name))
        usage("--name " + pc::quoted(a.name) +
              ": a screen's name is a C++ identifier (letters, digits and '_', not starting with "
              "a digit)");
    } else if (arg == "--fresh") {
      a.fresh = true;
    } else if (arg.rfind("--rows=", 0) == 0) {
      if (!artfmt::parse_row_range(arg.substr(7), &a.rows))
        usage("--rows takes FIRST-LAST, rows of the piece from 1, e.g. --rows=26-50");
    } else if (arg.rfind("--", 0) == 0) {
      usage("unknown option " + arg);
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 3) usage("expected a command, an input and an output");
  a.command = positional[0], a.in = positional[1], a.out = positional[2];
  return a;
}

bool has_extension(const std::string& path, const char* ext) {
  std::string e = platform::utf8_of(platform::path_of(path).extension());
  for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e == ext;
}

// Under a temporary name, renamed when whole: a failure leaves the earlier
// file as it was, and a link at the name is replaced, not written through.
void write_file(const std::string& path, const std::string& bytes) {
  const std::string why = pc::write_new_file(platform::path_of(path), bytes.data(), bytes.size());
  if (!why.empty()) throw OutputError(why);
}

void warn(const std::vector<std::string>& warnings, const char* kind = "warning") {
  for (const auto& w : warnings)
    std::fprintf(stderr, "screentool: %s: %s\n", kind, pc::printable_message(w).c_str());
}

artfmt::ArtFormat art_format(const std::string& path) {
  auto f = artfmt::format_of(path);
  if (!f) throw ArtError(path, "unknown extension; use .bin, .ans, .xb, .pcb or .adf");
  return *f;
}

// A screen, source or editor file, with its SAUCE description.
// `chars_line` tells where a source's rows stand, for messages.
artfmt::ArtFile load_any(const std::string& path, const Args& a, int* chars_line = nullptr) {
  if (has_extension(path, ".screen")) {
    if (a.rows.chosen()) usage("--rows chooses rows of an editor's file, not of a .screen source");
    const artfmt::ScreenSource src = artfmt::load_screen(path);
    if (chars_line) *chars_line = src.chars_line;
    return {artfmt::compose(src, load_settings(a)), src.info, {}, {}};
  }
  artfmt::ArtFile f = artfmt::read_art(artfmt::read_file_bytes(path, artfmt::max_art_file_bytes),
                                       art_format(path), path, a.rows);
  warn(f.notes, "note");
  warn(f.warnings);
  return f;
}

// The screen as the programs show it: the VGA in mode 3, the cells in B800, no cursor.
void write_png(const pc::TextScreen& cells, const std::string& path) {
  pc::Vga vga;
  vga.set_mode(0x03);
  vga.set_cursor_type(0x20, 0x00);
  vga.b800().write(0, cells.data(), cells.size());
  std::string error;
  if (!app::write_png(pc::render(vga, 0), platform::path_of(path), &error))
    throw OutputError(error);
}

std::string identifier_from(const std::string& path) {
  std::string s = platform::utf8_of(platform::path_of(path).stem());
  for (char& c : s)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) s = "screen_" + s;
  return s;
}

int run(const Args& a) {
  if (a.command == "export" || a.command == "png") {
    if (a.command == "export" && !has_extension(a.in, ".screen"))
      usage("export reads a .screen source");
    int chars_line = 0;
    const artfmt::ArtFile f = load_any(a.in, a, &chars_line);
    if (has_extension(a.out, ".png")) {
      write_png(f.cells, a.out);
    } else if (a.command == "png") {
      usage("png writes a .png file");
    } else {
      const artfmt::ArtFormat format = art_format(a.out);
      if (!artfmt::can_write(format)) usage("export writes .bin, .ans, .xb or .png");
      write_file(a.out, artfmt::write_art(f.cells, format, f.info, artfmt::sauce_today(), a.in,
                                          chars_line));
    }
    return 0;
  }
  if (a.command == "import") {
    if (!has_extension(a.out, ".screen")) usage("import writes a .screen source");
    artfmt::ArtFile f = artfmt::read_art(artfmt::read_file_bytes(a.in, artfmt::max_art_file_bytes),
                                         art_format(a.in), a.in, a.rows);
    warn(f.notes, "note");
    warn(f.warnings);
    artfmt::ScreenWriteOptions options;
    options.name = a.name.empty() ? identifier_from(a.out) : a.name;
    options.info = f.info;
    artfmt::ScreenSource base;
    if (!a.fresh && std::filesystem::exists(platform::path_of(a.out))) {
      base = artfmt::load_screen(a.out);
      const std::string base_name = base.name;
      if (!a.name.empty()) base.name = a.name;
      std::vector<std::string> warnings;
      f.cells = artfmt::restore_placements(f.cells, base, load_settings(a), &warnings);
      warn(warnings);
      // Art that comes back as it went out leaves the source as its author
      // wrote it, comments and spelling included.
      if (f.cells == base.grid && f.info == base.info && (a.name.empty() || a.name == base_name)) {
        return 0;
      }
      options.base = &base;
    } else {
      options.comment =
          "Imported by screentool from " + platform::utf8_of(platform::path_of(a.in).filename());
    }
    write_file(a.out, artfmt::write_screen(f.cells, options));
    return 0;
  }
  usage("unknown command " + pc::quoted(a.command));
}

}  // namespace

int main(int argc, char** argv) {
  // A write past the file-size limit fails where it is made, and is reported.
  platform::ignore_write_signals();
  platform::Utf8Arguments utf8_args(argc, argv);
  argc = utf8_args.argc(), argv = utf8_args.argv();
  try {
    return run(parse_args(argc, argv));
  } catch (const ArtError& e) {
    std::fprintf(stderr, "screentool: %s\n", pc::printable_message(e.what()).c_str());
    return 2;
  } catch (const OutputError& e) {
    std::fprintf(stderr, "screentool: %s\n", pc::printable_message(e.what()).c_str());
    return 70;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "screentool: internal error: %s\n",
                 pc::printable_message(e.what()).c_str());
    return 70;
  } catch (...) {
    std::fprintf(stderr, "screentool: internal error\n");
    return 70;
  }
}
