/*
 * Turns the text of an art source into named pieces whose rows are CP437 bytes. One pass over the
 * lines keeps a small state, the open piece and its declared width, which decides whether a line
 * is read as an art row or as a directive. Rows go through UTF-8 decoding and then character
 * mapping, while directives are stripped of comments and matched as words. The first fault throws,
 * so a caller gets either the complete list or nothing.
 */
#include "art/text_art.h"

#include <algorithm>

#include "art/error.h"
#include "art/settings.h"
#include "art/text_lines.h"
#include "pc/quoted.h"

namespace artfmt {

std::vector<TextArtPiece> parse_text_art(std::string_view text, const std::string& file) {
  // A byte order mark left in place would become part of the first line and keep its directive
  // from matching.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<TextArtPiece> pieces;
  // Points into the vector, which may reallocate on push_back. That stays sound because a new
  // piece is added only while this is null.
  TextArtPiece* open = nullptr;
  int width = -1;
  int line_no = 0;
  for (std::string_view raw : split_lines(text)) {
    ++line_no;
    std::string_view t = trim(raw);
    // This applies inside a piece too, so an empty row has to be written as two bars.
    if (t.empty() || t[0] == '#') continue;
    if (open && t[0] == '|') {
      int bad = 0;
      // The raw line is decoded, not the trimmed one, so that columns in messages count from its
      // real start.
      auto cps = decode_utf8(raw, &bad);
      if (!cps) throw ArtError(file, line_no, bad, "not valid UTF-8");
      const std::size_t first = cps->find(U'|');
      // Ends up one past the closing bar. For "|a | b |" first is 0 and last is 8, so the loop
      // below takes indices 1 to 6.
      std::size_t last = cps->size();
      while (last > 0 && ((*cps)[last - 1] == ' ' || (*cps)[last - 1] == '\t')) --last;
      if (last == 0 || last - 1 == first || (*cps)[last - 1] != U'|')
        throw ArtError(file, line_no, static_cast<int>(cps->size()) + 1,
                       "an art line ends with '|' (it keeps the trailing spaces)");
      std::string bytes;
      for (std::size_t i = first + 1; i + 1 < last; ++i) {
        auto code = source_char_to_cp437((*cps)[i]);
        if (!code)
          throw ArtError(file, line_no, static_cast<int>(i) + 1,
                         describe_char((*cps)[i]) + " is not in CP437");
        bytes += static_cast<char>(*code);
      }
      if (width >= 0 && static_cast<int>(bytes.size()) != width)
        throw ArtError(file, line_no, static_cast<int>(first) + 1,
                       "the line has " + std::to_string(bytes.size()) +
                           " characters, the piece's width is " + std::to_string(width));
      open->lines.push_back(std::move(bytes));
      continue;
    }
    // Art rows never get here, so a '#' between bars stays art.
    const std::string_view d = strip_comment(raw);
    const int column = static_cast<int>(raw.find(d.substr(0, 1))) + 1;
    if (d == "end") {
      if (!open) throw ArtError(file, line_no, column, "'end' without a 'piece'");
      open = nullptr;
      continue;
    }
    if (d.substr(0, 6) == "piece " || d == "piece") {
      if (open)
        throw ArtError(file, line_no, column,
                       "'piece' inside piece " + pc::quoted(open->name) + " (missing 'end')");
      std::string_view rest = trim(d.substr(5));
      std::string_view name = rest.substr(0, rest.find_first_of(" \t"));
      rest = trim(rest.substr(name.size()));
      if (!is_identifier(name))
        throw ArtError(file, line_no, column, "expected 'piece NAME' with NAME a C++ identifier");
      for (const auto& p : pieces)
        if (p.name == name)
          throw ArtError(file, line_no, column,
                         "piece " + pc::quoted(std::string(name)) + " defined twice");
      // Cleared so that the previous piece's width does not carry over.
      width = -1;
      if (!rest.empty()) {
        // The min keeps substr from throwing when the rest is shorter than "width ".
        const std::string digits(trim(rest.substr(std::min<std::size_t>(6, rest.size()))));
        // At most three digits pass, so stoi cannot overflow and the width ends at 999.
        const bool ok = rest.substr(0, 6) == "width " && !digits.empty() && digits.size() < 4 &&
                        digits.find_first_not_of("0123456789") == std::string::npos;
        if (ok) width = std::stoi(digits);
        if (width < 0)
          throw ArtError(file, line_no, column, "expected 'piece NAME' or 'piece NAME width N'");
      }
      pieces.push_back({std::string(name), {}, line_no});
      open = &pieces.back();
      continue;
    }
    throw ArtError(file, line_no, column,
                   open ? "an art line starts with '|'"
                        : "expected 'piece NAME' (art lines go inside a piece)");
  }
  if (open)
    throw ArtError(file, open->line, 0, "piece " + pc::quoted(open->name) + " has no 'end'");
  return pieces;
}

}  // namespace artfmt
