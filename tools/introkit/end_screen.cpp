#include "end_screen.h"

#include <algorithm>
#include <vector>

#include "art/error.h"
#include "art/screen_source.h"
#include "art/settings.h"
#include "kit_error.h"

namespace introkit {

namespace {

std::string read_all(const std::filesystem::path& path) {
  return read_kit_input(path, max_text_source_bytes);
}

}  // namespace

EndScreen parse_ansi(const std::string& bytes, const std::string& file) {
  EndScreen s;
  for (int i = 0; i < 4000; i += 2) s.cells[i] = ' ', s.cells[i + 1] = 0x07;
  static const int ansi_to_pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  int col = 0, row = 0, saved_col = 0, saved_row = 0;
  int fg = 7, bg = 0;
  bool bold = false, blink = false;
  auto attr = [&] {
    return static_cast<std::uint8_t>((fg | (bold ? 8 : 0)) | (bg | (blink ? 8 : 0)) << 4);
  };
  std::size_t i = 0;
  while (i < bytes.size()) {
    auto c = static_cast<unsigned char>(bytes[i]);
    if (c == 0x1A) break;  // end of file; SAUCE follows
    if (c == 0x1B && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      std::size_t j = i + 2;
      std::vector<int> args;
      int cur = -1;
      while (j < bytes.size() &&
             ((bytes[j] >= '0' && bytes[j] <= '9') || bytes[j] == ';' || bytes[j] == '?')) {
        if (bytes[j] == ';') {
          args.push_back(cur < 0 ? 0 : cur);
          cur = -1;
        } else if (bytes[j] != '?') {
          cur = (cur < 0 ? 0 : cur) * 10 + (bytes[j] - '0');
          cur = std::min(cur, 9999);
        }
        ++j;
      }
      if (j >= bytes.size())
        throw KitError(file + ": byte " + std::to_string(i) + ": unfinished escape sequence");
      if (cur >= 0) args.push_back(cur);
      char op = bytes[j];
      auto arg = [&](std::size_t k, int dflt) {
        return k < args.size() && args[k] > 0 ? args[k] : dflt;
      };
      switch (op) {
        case 'm':
          if (args.empty()) args.push_back(0);
          for (int a : args) {
            if (a == 0)
              fg = 7, bg = 0, bold = blink = false;
            else if (a == 1)
              bold = true;
            else if (a == 5)
              blink = true;
            else if (a == 22)
              bold = false;
            else if (a == 25)
              blink = false;
            else if (a >= 30 && a <= 37)
              fg = ansi_to_pc[a - 30];
            else if (a >= 40 && a <= 47)
              bg = ansi_to_pc[a - 40];
            else if (a == 39)
              fg = 7;
            else if (a == 49)
              bg = 0;
          }
          break;
        case 'H':
        case 'f':
          row = arg(0, 1) - 1, col = arg(1, 1) - 1;
          break;
        case 'A':
          row = std::max(0, row - arg(0, 1));
          break;
        case 'B':
          row += arg(0, 1);
          break;
        case 'C':
          col = std::min(79, col + arg(0, 1));
          break;
        case 'D':
          col = std::max(0, col - arg(0, 1));
          break;
        case 's':
          saved_col = col, saved_row = row;
          break;
        case 'u':
          col = saved_col, row = saved_row;
          break;
        case 'J':
          if (arg(0, 0) == 2) {
            for (int k = 0; k < 4000; k += 2) s.cells[k] = ' ', s.cells[k + 1] = 0x07;
            row = col = 0;
          }
          break;
        case 'K':
          for (int k = col; k < 80 && row < 25; ++k)
            s.cells[(row * 80 + k) * 2] = ' ', s.cells[(row * 80 + k) * 2 + 1] = attr();
          break;
        default:
          break;  // other sequences change nothing on the screen
      }
      i = j + 1;
      continue;
    }
    ++i;
    if (c == '\r') {
      col = 0;
    } else if (c == '\n') {
      ++row;
    } else {
      if (row < 25 && col < 80) {
        s.cells[(row * 80 + col) * 2] = c;
        s.cells[(row * 80 + col) * 2 + 1] = attr();
      }
      if (++col >= 80) col = 0, ++row;
    }
  }
  return s;
}

EndScreen read_end_screen(const std::filesystem::path& path,
                          const std::filesystem::path& settings) {
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  if (ext == ".screen") {
    try {
      const artfmt::ScreenSource src = artfmt::load_screen(path.string());
      artfmt::Settings texts;
      if (!src.places.empty()) texts = artfmt::Settings::load(settings.string());
      const pc::TextScreen cells = artfmt::compose(src, texts);
      EndScreen s;
      static_assert(sizeof(cells) == sizeof(s.cells));
      std::copy(cells.begin(), cells.end(), s.cells.begin());
      return s;
    } catch (const artfmt::ArtError& e) {
      throw KitError(e.what());
    }
  }
  std::string bytes = read_all(path);
  if (ext == ".ans") return parse_ansi(bytes, path.string());
  if (ext != ".bin")
    throw KitError(path.string() + ": an end screen is a .bin, .ans or .screen file");
  if (bytes.size() > 4000 || bytes.size() % 2 != 0) {
    throw KitError(
        path.string() +
        ": a .bin end screen holds at most 4000 bytes of character and attribute pairs, not " +
        std::to_string(bytes.size()));
  }
  EndScreen s;
  std::copy(bytes.begin(), bytes.end(), s.cells.begin());
  s.size = static_cast<int>(bytes.size());
  return s;
}

}  // namespace introkit
