// introkit: makes, checks and takes apart the intro's content blocks.
//   introkit build [--config show.ini] [parts and settings] -o FILE.blk
//   introkit check FILE.blk
//   introkit dump FILE.blk -o DIR
// Bad input ends with one line naming the file and place, and exit code 2.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>

#include "advice.h"
#include "app/data_files.h"
#include "build.h"
#include "check.h"
#include "kit_error.h"
#include "pc/quoted.h"
#include "platform/signals.h"
#include "platform/utf8.h"

namespace {

// Relative paths given in a config file are taken from the file's directory.
std::filesystem::path resolve(const std::filesystem::path& p,
                              const std::filesystem::path& config_dir) {
  if (p.empty() || p.is_absolute() || config_dir.empty() || std::filesystem::exists(p)) return p;
  return config_dir / p;
}

// Options from an INI file ("key = value", "#" comments, values optionally
// in single or double quotes taken as they stand) become "--key=value"
// arguments ahead of the command line's own, for the keys that the command
// line does not give itself.
std::vector<std::string> config_arguments(const std::string& file,
                                          const std::vector<std::string>& given) {
  std::istringstream in(
      introkit::read_kit_input(platform::path_of(file), introkit::max_config_bytes));
  std::vector<std::string> out;
  std::string line;
  int line_no = 0;
  while (std::getline(in, line)) {
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    std::size_t eq = line.find('=');
    if (eq == std::string::npos)
      throw introkit::KitError(introkit::place(file, line_no) + ": expected \"key = value\"");
    auto trim = [](std::string v) {
      v.erase(0, v.find_first_not_of(" \t"));
      v.erase(v.find_last_not_of(" \t") + 1);
      return v;
    };
    std::string key = trim(line.substr(start, eq - start)), value = trim(line.substr(eq + 1));
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0]) {
      value = value.substr(1, value.size() - 2);
    }
    bool on_command_line = false;
    for (const std::string& g : given)
      on_command_line |= g == "--" + key || g.rfind("--" + key + "=", 0) == 0;
    if (!on_command_line) out.push_back("--" + key + "=" + value);
  }
  return out;
}

// A number from `lo` to `hi`, NaN and the infinities refused (a check that
// CLI11's own ranges let NaN through).
CLI::Validator number_from(double lo, double hi) {
  std::ostringstream range;
  range << "a number from " << lo << " to " << hi;
  const std::string words = range.str();
  return CLI::Validator(
      [lo, hi, words](std::string& s) -> std::string {
        char* end = nullptr;
        const double v = std::strtod(s.c_str(), &end);
        if (s.empty() || end != s.c_str() + s.size() || !std::isfinite(v) || v < lo || v > hi)
          return "\"" + s + "\" is not " + words;
        return {};
      },
      "NUMBER");
}

// What `build` was given.  Paths stay as given until the config file's
// directory is known; a number left out stays none.
struct BuildArgs {
  std::string config, out_file;
  std::string base, picture, font, glyphs, text, end_screen;
  std::string settings;  // empty: the shipped settings.conf
  std::optional<int> end_size, slide_in, slide_out, speed;
  std::string closing, signature;  // used when given, even empty
  std::string start, entry, exit_effect;
  std::string band, dissolve_in, dissolve_out;
  introkit::BuildOptions direct;  // the band's numbers and the seed, as they stand
};

void add_build_options(CLI::App& build, BuildArgs& a) {
  build.add_option(
      "--config", a.config,
      "Read options from an INI file of key = value lines (paths in it are relative to it)");
  build.add_option("-o,--output", a.out_file, "The block file to write")->required();
  build.footer(
      "Scroll text markup: plain ASCII is glyph bytes, a line break one space;\n"
      "  {faster} {slower} {restart} {restore} {drop} {cycle FIRST END DELAY}\n"
      "  {copy FIRST END TO} {char N} and {{ for a literal brace.  A text without\n"
      "  {restart} gets one at its end.\n"
      "Glyph map lines: size W H | strip X Y \"CHARS\" | glyph C X Y | lower-case-as-capitals.\n"
      "Settings left out keep the carried values (or those of --base).");
  build.add_option("--base", a.base, "Start from this block instead of the carried values");
  build.add_option("--picture", a.picture,
                   "320 x 200 indexed PNG picture; its palette becomes the show's");
  build.add_option("--font", a.font, "320 x 200 PNG font sheet (palette indices as they stand)");
  build.add_option("--glyphs", a.glyphs, "Glyph map of the font sheet");
  build.add_option("--text", a.text, "Scroll text with {markup}");
  build.add_option("--end-screen", a.end_screen,
                   "End screen: .bin (80 x 25 cells), .ans or a .screen source");
  build.add_option("--settings", a.settings,
                   "Settings file for the place lines of a .screen end screen (default: the "
                   "settings.conf shipped with the programs)");
  build.add_option("--end-size", a.end_size,
                   "Bytes of the end screen to show (default: the whole screen)");
  build.add_option("--closing", a.closing,
                   "Closing text; \\n \\r \\xHH escapes (default: 23 line feeds)");
  build.add_option("--start", a.start, "Start effect: none, fade");
  build.add_option("--entry", a.entry, "Entry effect: show, fade, dissolve, slide, none");
  build.add_option("--exit", a.exit_effect, "Exit effect: none, fade, dissolve, slide");
  build.add_option("--slide-in-step", a.slide_in,
                   "Scan lines a frame of the slide-in (divides 400)");
  build.add_option("--slide-out-step", a.slide_out, "Scan lines a frame of the slide-out");
  build.add_option("--speed", a.speed, "Scroll speed at the start, pixels a frame");
  build.add_option("--band", a.band, "Band shape: straight, slant, wave, or a band table file");
  introkit::BandSpec& band = a.direct.band_spec;
  build.add_option("--band-top", band.top, "Screen row of the band's top at its left end")
      ->check(number_from(0, 199));
  build.add_option("--band-left", band.left, "Screen column of the band's left end")
      ->check(number_from(0, 319));
  build.add_option("--band-width", band.width, "Visible pixels of each band row")
      ->check(number_from(1, 320));
  build.add_option("--band-rise", band.rise, "Slant: rows the band climbs from left to right")
      ->check(number_from(-200, 200));
  build.add_option("--band-amplitude", band.amplitude, "Wave: rows up and down")
      ->check(number_from(-200, 200));
  build.add_option("--band-period", band.period, "Wave: columns of one wave")
      ->check(number_from(1, 65535));
  build.add_option("--dissolve-in", a.dissolve_in,
                   "Dissolve-in order: rows, spiral, random, zero, or a file");
  build.add_option("--dissolve-out", a.dissolve_out,
                   "Dissolve-out order: rows, spiral, random, zero, or a file");
  build.add_option("--seed", a.direct.seed, "Seed of the random dissolve orders")
      ->check(number_from(0, 4294967295.0));
  build.add_option("--signature", a.signature, "The block's signature text (32 bytes)");
}

// The arguments with a build's config file read into them: its options go
// ahead of the command line's own (CLI11 takes them last first, so the
// command line wins).  Throws KitError.
std::vector<std::string> with_config(std::vector<std::string> args) {
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    std::string file;
    if (args[i] == "--config") file = args[i + 1];
    if (args[i].rfind("--config=", 0) == 0) file = args[i].substr(9);
    if (args[i + 1].rfind("--config=", 0) == 0) file = args[i + 1].substr(9);
    if (file.empty() || args.empty() || args[0] != "build") continue;
    std::vector<std::string> extra = config_arguments(file, args);
    args.insert(args.begin() + 1, extra.begin(), extra.end());
    break;
  }
  return args;
}

// The build's options, with paths from a config file taken from its directory.
introkit::BuildOptions build_options(const BuildArgs& a, const CLI::App& build) {
  introkit::BuildOptions o = a.direct;
  std::filesystem::path config_dir;
  if (!a.config.empty()) config_dir = platform::path_of(a.config).parent_path();
  auto path = [&](const std::string& s) { return resolve(platform::path_of(s), config_dir); };
  o.base = path(a.base), o.picture = path(a.picture), o.font = path(a.font);
  o.glyphs = path(a.glyphs), o.text = path(a.text), o.end_screen = path(a.end_screen);
  o.settings = a.settings.empty() ? data_files::locate("settings.conf") : path(a.settings);
  o.end_size = a.end_size;
  if (build.count("--closing")) o.closing = a.closing;
  if (!a.start.empty()) o.start = a.start;
  if (!a.entry.empty()) o.entry = a.entry;
  if (!a.exit_effect.empty()) o.exit = a.exit_effect;
  o.slide_in_step = a.slide_in;
  o.slide_out_step = a.slide_out;
  o.speed = a.speed;
  o.band_given = build.count("--band-top") || build.count("--band-left") ||
                 build.count("--band-width") || build.count("--band-rise") ||
                 build.count("--band-amplitude") || build.count("--band-period");
  if (!a.band.empty()) {
    const bool table = a.band != "straight" && a.band != "slant" && a.band != "wave";
    o.band = table ? platform::utf8_of(path(a.band)) : a.band;
  }
  auto order = [&](const std::string& s) -> std::optional<std::string> {
    if (s.empty()) return std::nullopt;
    if (s == "rows" || s == "spiral" || s == "random" || s == "zero") return s;
    return platform::utf8_of(path(s));
  };
  o.dissolve_in = order(a.dissolve_in), o.dissolve_out = order(a.dissolve_out);
  if (build.count("--signature")) o.signature = a.signature;
  return o;
}

// Builds and writes the block; the check's findings and the advice are
// warnings, which leave the exit code as it is.
int run_build(const introkit::BuildOptions& o, const std::string& out_file) {
  auto block = std::make_unique<intro::Block>();
  std::vector<introkit::Advice> advice = introkit::build_block(o, *block);
  for (const std::string& line : introkit::check_block(*block))
    std::cerr << "introkit: warning: " << pc::printable_message(line) << "\n";
  for (const introkit::Advice& a : introkit::advise(*block, introkit::part_names(o)))
    advice.push_back(a);
  for (const introkit::Advice& a : advice)
    std::cerr << pc::printable_message(introkit::format_advice(a)) << "\n";
  std::string error;
  if (!intro::write_block_file(platform::path_of(out_file), *block, &error))
    throw introkit::KitOutputError(error);
  return 0;
}

std::unique_ptr<intro::Block> read_block(const std::string& file) {
  auto block = std::make_unique<intro::Block>();
  std::string error;
  if (!intro::read_block_file(platform::path_of(file), *block, &error))
    throw introkit::KitError(error);
  return block;
}

// Exit code 1 when the block is outside the limits; the advice goes to
// standard error as warnings and leaves the exit code 0.
int run_check(const std::string& file) {
  const std::unique_ptr<intro::Block> block = read_block(file);
  const auto report = introkit::check_block(*block);
  for (const std::string& line : report)
    std::cout << pc::printable_message(file) << ": " << line << "\n";
  for (const introkit::Advice& a : introkit::advise(*block, {file, file, file, file}))
    std::cerr << pc::printable_message(introkit::format_advice(a)) << "\n";
  return report.empty() ? 0 : 1;
}

int run_dump(const std::string& file, const std::string& dir) {
  introkit::dump_block(*read_block(file), platform::path_of(dir));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A write past the file-size limit fails where it is made, and is reported.
  platform::ignore_write_signals();
  platform::Utf8Arguments utf8_args(argc, argv);
  argc = utf8_args.argc(), argv = utf8_args.argv();
  CLI::App app{"introkit: builds, checks and dumps the intro's content blocks", "introkit"};
  app.allow_windows_style_options(false);  // a word with a slash is a path on every system
  app.require_subcommand(1);

  BuildArgs build_args;
  CLI::App* build = app.add_subcommand(
      "build", "Make a block from a picture, a font, a scroll text and settings");
  add_build_options(*build, build_args);

  std::string check_file;
  CLI::App* check =
      app.add_subcommand("check",
                         "Report every value of a block outside the content limits (exit 1), "
                         "and warn of what keeps the show from being seen (exit 0)");
  check->add_option("block", check_file, "Block file")->required();

  std::string dump_file, dump_dir;
  CLI::App* dump =
      app.add_subcommand("dump", "Write the parts of a block: PNGs, markup text, settings");
  dump->add_option("block", dump_file, "Block file")->required();
  dump->add_option("-o,--output", dump_dir, "Directory for the parts")->required();

  try {
    std::vector<std::string> args = with_config({argv + 1, argv + argc});
    try {
      std::reverse(args.begin(), args.end());  // CLI11 takes them last first
      app.parse(args);
    } catch (const CLI::ParseError& e) {
      const int code = app.exit(e);
      return code == 0 ? 0 : 2;
    }
    if (*build) return run_build(build_options(build_args, *build), build_args.out_file);
    if (*check) return run_check(check_file);
    return run_dump(dump_file, dump_dir);
  } catch (const introkit::KitOutputError& e) {
    std::cerr << "introkit: " << pc::printable_message(e.what()) << "\n";
    return 70;
  } catch (const introkit::KitError& e) {
    std::cerr << "introkit: " << pc::printable_message(e.what()) << "\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "introkit: internal error: " << pc::printable_message(e.what()) << "\n";
    return 70;
  } catch (...) {
    std::cerr << "introkit: internal error\n";
    return 70;
  }
}
