// introkit: makes, checks and takes apart the intro's content blocks.
//   introkit build [--config show.ini] [parts and settings] -o FILE.blk
//   introkit check FILE.blk
//   introkit dump FILE.blk -o DIR
// Bad input ends with one line naming the file and place, and exit code 2.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <fstream>
#include <iostream>
#include <memory>

#include "app/data_files.h"
#include "build.h"
#include "check.h"
#include "kit_error.h"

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
  std::ifstream in(file);
  if (!in) throw introkit::KitError(file + ": cannot open");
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

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"introkit: builds, checks and dumps the intro's content blocks", "introkit"};
  app.require_subcommand(1);

  introkit::BuildOptions o;
  std::string out_file, picture, font, glyphs, text, end_screen, base;
  std::string settings;  // empty: the shipped settings.conf
  std::string band, dissolve_in, dissolve_out, start, entry, exit_effect, closing, signature;
  int end_size = -1, slide_in = -1, slide_out = -1;
  int speed = 0x7FFFFFFF;
  CLI::App* build = app.add_subcommand(
      "build", "Make a block from a picture, a font, a scroll text and settings");
  std::string config;
  build->add_option(
      "--config", config,
      "Read options from an INI file of key = value lines (paths in it are relative to it)");
  build->add_option("-o,--output", out_file, "The block file to write")->required();
  build->footer(
      "Scroll text markup: plain ASCII is glyph bytes, a line break one space;\n"
      "  {faster} {slower} {restart} {restore} {drop} {cycle FIRST END DELAY}\n"
      "  {copy FIRST END TO} {char N} and {{ for a literal brace.  A text without\n"
      "  {restart} gets one at its end.\n"
      "Glyph map lines: size W H | strip X Y \"CHARS\" | glyph C X Y | lower-case-as-capitals.\n"
      "Settings left out keep the carried values (or those of --base).");
  build->add_option("--base", base, "Start from this block instead of the carried values");
  build->add_option("--picture", picture,
                    "320 x 200 indexed PNG picture; its palette becomes the show's");
  build->add_option("--font", font, "320 x 200 PNG font sheet (palette indices as they stand)");
  build->add_option("--glyphs", glyphs, "Glyph map of the font sheet");
  build->add_option("--text", text, "Scroll text with {markup}");
  build->add_option("--end-screen", end_screen,
                    "End screen: .bin (80 x 25 cells), .ans or a .screen source");
  build->add_option("--settings", settings,
                    "Settings file for the place lines of a .screen end screen (default: the "
                    "settings.conf shipped with the programs)");
  build->add_option("--end-size", end_size,
                    "Bytes of the end screen to show (default: the whole screen)");
  build->add_option("--closing", closing,
                    "Closing text; \\n \\r \\xHH escapes (default: 23 line feeds)");
  build->add_option("--start", start, "Start effect: none, fade");
  build->add_option("--entry", entry, "Entry effect: show, fade, dissolve, slide, none");
  build->add_option("--exit", exit_effect, "Exit effect: none, fade, dissolve, slide");
  build->add_option("--slide-in-step", slide_in,
                    "Scan lines a frame of the slide-in (divides 400)");
  build->add_option("--slide-out-step", slide_out, "Scan lines a frame of the slide-out");
  build->add_option("--speed", speed, "Scroll speed at the start, pixels a frame");
  build->add_option("--band", band, "Band shape: straight, slant, wave, or a band table file");
  build->add_option("--band-top", o.band_spec.top, "Screen row of the band's top at its left end");
  build->add_option("--band-left", o.band_spec.left, "Screen column of the band's left end");
  build->add_option("--band-width", o.band_spec.width, "Visible pixels of each band row");
  build->add_option("--band-rise", o.band_spec.rise,
                    "Slant: rows the band climbs from left to right");
  build->add_option("--band-amplitude", o.band_spec.amplitude, "Wave: rows up and down");
  build->add_option("--band-period", o.band_spec.period, "Wave: columns of one wave");
  build->add_option("--dissolve-in", dissolve_in,
                    "Dissolve-in order: rows, spiral, random, zero, or a file");
  build->add_option("--dissolve-out", dissolve_out,
                    "Dissolve-out order: rows, spiral, random, zero, or a file");
  build->add_option("--seed", o.seed, "Seed of the random dissolve orders");
  build->add_option("--signature", signature, "The block's signature text (32 bytes)");

  std::string check_file;
  CLI::App* check =
      app.add_subcommand("check", "Report every value of a block outside the content limits");
  check->add_option("block", check_file, "Block file")->required();

  std::string dump_file, dump_dir;
  CLI::App* dump =
      app.add_subcommand("dump", "Write the parts of a block: PNGs, markup text, settings");
  dump->add_option("block", dump_file, "Block file")->required();
  dump->add_option("-o,--output", dump_dir, "Directory for the parts")->required();

  std::vector<std::string> args(argv + 1, argv + argc);
  try {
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
  } catch (const introkit::KitError& e) {
    std::cerr << "introkit: " << e.what() << "\n";
    return 2;
  }
  try {
    std::reverse(args.begin(), args.end());  // CLI11 takes them last first
    app.parse(args);
  } catch (const CLI::ParseError& e) {
    int code = app.exit(e);
    return code == 0 ? 0 : 2;
  }

  try {
    if (*build) {
      std::filesystem::path config_dir;
      if (!config.empty()) config_dir = std::filesystem::path(config).parent_path();
      auto path = [&](const std::string& s) { return resolve(s, config_dir); };
      o.base = path(base), o.picture = path(picture), o.font = path(font), o.glyphs = path(glyphs);
      o.text = path(text), o.end_screen = path(end_screen);
      o.settings = settings.empty() ? data_files::locate("settings.conf") : path(settings);
      if (end_size >= 0) o.end_size = end_size;
      if (build->count("--closing")) o.closing = closing;
      if (!start.empty()) o.start = start;
      if (!entry.empty()) o.entry = entry;
      if (!exit_effect.empty()) o.exit = exit_effect;
      if (slide_in >= 0) o.slide_in_step = slide_in;
      if (slide_out >= 0) o.slide_out_step = slide_out;
      if (speed != 0x7FFFFFFF) o.speed = speed;
      o.band_given = build->count("--band-top") || build->count("--band-left") ||
                     build->count("--band-width") || build->count("--band-rise") ||
                     build->count("--band-amplitude") || build->count("--band-period");
      if (!band.empty()) {
        bool table = band != "straight" && band != "slant" && band != "wave";
        o.band = table ? path(band).string() : band;
      }
      auto order = [&](const std::string& s) -> std::optional<std::string> {
        if (s.empty()) return std::nullopt;
        if (s == "rows" || s == "spiral" || s == "random" || s == "zero") return s;
        return path(s).string();
      };
      o.dissolve_in = order(dissolve_in), o.dissolve_out = order(dissolve_out);
      if (build->count("--signature")) o.signature = signature;
      auto block = std::make_unique<intro::Block>();
      introkit::build_block(o, *block);
      for (const std::string& line : introkit::check_block(*block))
        std::cerr << "introkit: warning: " << line << "\n";
      std::string error;
      if (!intro::write_block_file(out_file, *block, &error)) throw introkit::KitError(error);
      return 0;
    }
    auto block = std::make_unique<intro::Block>();
    std::string file = *check ? check_file : dump_file, error;
    if (!intro::read_block_file(file, *block, &error)) throw introkit::KitError(error);
    if (*check) {
      auto report = introkit::check_block(*block);
      for (const std::string& line : report) std::cout << file << ": " << line << "\n";
      return report.empty() ? 0 : 1;
    }
    introkit::dump_block(*block, dump_dir);
    return 0;
  } catch (const introkit::KitError& e) {
    std::cerr << "introkit: " << e.what() << "\n";
    return 2;
  }
}
