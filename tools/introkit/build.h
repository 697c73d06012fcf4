// Making a block from readable parts, and writing a block's parts back out.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "advice.h"
#include "geometry.h"
#include "intro/block.h"

namespace introkit {

struct BuildOptions {
  std::filesystem::path base;  // start from this block instead of the carried values
  std::filesystem::path picture, font, glyphs, text, end_screen;
  std::filesystem::path settings;  // the texts of a `.screen` end screen's `place` lines
  std::optional<int> end_size;
  std::optional<std::string> closing;  // with \n \r \xHH \\ escapes; "$" is added
  std::optional<std::string> start, entry, exit;
  std::optional<int> slide_in_step, slide_out_step, speed;
  std::optional<std::string> band;  // straight | slant | wave | a table file
  BandSpec band_spec;
  bool band_given = false;
  std::optional<std::string> dissolve_in, dissolve_out;  // rows | spiral | random | zero | a file
  std::uint32_t seed = 1994;
  std::optional<std::string> signature;
};

// Throws KitError naming the file and place of bad input.  A picture
// without a base block or a font gets the default font (default_font.h);
// what that did comes back as advice.
std::vector<Advice> build_block(const BuildOptions& options, intro::Block& block);

// The names of the block's parts in advice: the files given, or the base
// block, or what the tool put there.
PartNames part_names(const BuildOptions& options);

// Writes picture.png, font.png, glyphs.map, scroll.txt, end.bin, band.txt,
// dissolve_in.txt, dissolve_out.txt and show.ini (the options that rebuild
// the block) into `dir`.
void dump_block(const intro::Block& block, const std::filesystem::path& dir);

// Effect names and numbers ("fade" -> 2; a number stands for itself).
int effect_number(const std::string& which, const std::string& name);
std::string effect_name(const std::string& which, int number);

std::string unescape(const std::string& text, const std::string& what);
std::string escape(const std::string& bytes);

}  // namespace introkit
