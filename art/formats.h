// The file formats of the PC ANSI editors, for a text screen of 80 x 25 cells:
//   .BIN  raw character/attribute pairs, 4000 bytes, optionally with SAUCE
//   .ANS  ANSI escape art (CP437 bytes, ESC[...m colours, cursor moves) with SAUCE
//   .XB   XBin: header, the 16 colours' 6-bit palette, the 8 x 16 font, the cells
//   .PCB  PCBoard text with @X colour codes (read only)
//   .ADF  Artworx: a 64-colour palette, the font, the cells (read only)
// Every reader reads the whole piece, which may run on below row 25; the
// screen is its 25 rows, or the 25 `rows` chosen of a taller one (see Piece).
// Readers throw ArtError naming the file (and the byte, row or line) for a
// file that is truncated, of another size, or not of the format.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "art/piece.h"
#include "art/sauce.h"
#include "art/screen_source.h"
#include "pc/types.h"

namespace artfmt {

struct ArtFile {
  pc::TextScreen cells{};
  ScreenInfo info;                    // from the SAUCE record, as UTF-8
  std::vector<std::string> warnings;  // what the screen cannot keep (palette, font, iCE colours)
  std::vector<std::string> notes;     // how the file was read (UTF-8 .ANS, DOS's wrap)
};

enum class ArtFormat { bin, ans, xbin, pcb, adf };

// By extension (.bin, .ans, .xb, .pcb, .adf, any case); nullopt for others.
std::optional<ArtFormat> format_of(const std::string& path);
// Whether the writers write the format (.bin, .ans, .xb).
bool can_write(ArtFormat format);

ArtFile read_bin(std::string_view bytes, const std::string& file, RowRange rows = {});
// UTF-8 .ANS (the SAUCE font field names UTF-8, or the art is valid UTF-8
// with characters beyond ASCII) is read as the CP437 characters it shows,
// with a note; characters CP437 lacks become "?" with a warning.
ArtFile read_ans(std::string_view bytes, const std::string& file, RowRange rows = {});
ArtFile read_xbin(std::string_view bytes, const std::string& file, RowRange rows = {});
ArtFile read_pcb(std::string_view bytes, const std::string& file, RowRange rows = {});
ArtFile read_adf(std::string_view bytes, const std::string& file, RowRange rows = {});
ArtFile read_art(std::string_view bytes, ArtFormat format, const std::string& file,
                 RowRange rows = {});

// `date` is the SAUCE date, CCYYMMDD.  `file` names the screen in messages:
// write_ans refuses the five characters .ANS cannot carry (○ ◙ ♪ → ←), at line
// `chars_line` + row of a source (see ScreenSource), or by column and row.
std::string write_bin(const pc::TextScreen& cells, const ScreenInfo& info, const std::string& date);
std::string write_ans(const pc::TextScreen& cells, const ScreenInfo& info, const std::string& date,
                      const std::string& file, int chars_line = 0);
struct XbinOptions {
  bool compress = true;
};
std::string write_xbin(const pc::TextScreen& cells, const ScreenInfo& info, const std::string& date,
                       XbinOptions options = {});
std::string write_art(const pc::TextScreen& cells, ArtFormat format, const ScreenInfo& info,
                      const std::string& date, const std::string& file, int chars_line = 0);

// The SAUCE record's text fields from and to the source's UTF-8.
Sauce sauce_for(const ScreenInfo& info, const std::string& date);
ScreenInfo info_from(const Sauce& sauce);

}  // namespace artfmt
