/*
 * Turns an end screen file into 80 x 25 cells, choosing the reader by the file's extension.
 * Sources are composed by the art library, ANSI art goes through parse_ansi, and raw cells are
 * copied straight in. Only the raw form changes the size; the others keep the full page.
 */
#include "end_screen.h"

#include <algorithm>
#include <vector>

#include "art/error.h"
#include "art/formats.h"
#include "art/screen_source.h"
#include "art/settings.h"
#include "kit_error.h"
#include "platform/utf8.h"

namespace introkit {

namespace {

std::string read_all(const std::filesystem::path& path) {
  return read_kit_input(path, max_text_source_bytes);
}

}  // namespace

EndScreen parse_ansi(std::string_view bytes, const std::string& file) {
  try {
    artfmt::ArtFile art = artfmt::read_ans(bytes, file);
    EndScreen s;
    s.cells = art.cells;
    s.notes = std::move(art.notes);
    s.warnings = std::move(art.warnings);
    return s;
  } catch (const artfmt::ArtError& e) {
    // Rethrown as KitError so that main ends with exit code 2, not with 70 as an internal error.
    throw KitError(e.what());
  }
}

EndScreen read_end_screen(const std::filesystem::path& path,
                          const std::filesystem::path& settings) {
  std::string ext = platform::utf8_of(path.extension());
  // The unsigned char parameter keeps bytes above 127 from reaching tolower as negative values,
  // which is undefined.
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  if (ext == ".screen") {
    try {
      const artfmt::ScreenSource src = artfmt::load_screen(platform::utf8_of(path));
      artfmt::Settings texts;
      if (!src.places.empty()) texts = artfmt::Settings::load(platform::utf8_of(settings));
      EndScreen s;
      s.cells = artfmt::compose(src, texts);
      return s;
    } catch (const artfmt::ArtError& e) {
      throw KitError(e.what());
    }
  }
  // Reading comes before the extension check, so an unreadable file of another type reports the
  // read failure.
  std::string bytes = read_all(path);
  if (ext == ".ans") return parse_ansi(bytes, platform::utf8_of(path));
  if (ext != ".bin")
    throw KitError(platform::utf8_of(path) + ": an end screen is a .bin, .ans or .screen file");
  if (bytes.size() > pc::text_page_bytes || bytes.size() % 2 != 0) {
    throw KitError(
        platform::utf8_of(path) +
        ": a .bin end screen holds at most 4000 bytes of character and attribute pairs, not " +
        std::to_string(bytes.size()));
  }
  EndScreen s;
  // A shorter file leaves the remaining cells zero: 160 bytes fill just the first row, and size
  // becomes 160.
  std::copy(bytes.begin(), bytes.end(), s.cells.begin());
  s.size = static_cast<int>(bytes.size());
  return s;
}

}  // namespace introkit
