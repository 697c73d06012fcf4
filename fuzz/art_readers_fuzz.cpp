// libFuzzer target: every reader of the art formats on arbitrary bytes.  A
// reader may refuse the input with ArtError; it must never crash or read
// outside the input.  The first byte picks the reader (modulo 6) and, for
// the editors' formats, rows of a longer piece (the rest of it over 6).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "art/error.h"
#include "art/formats.h"
#include "art/screen_source.h"
#include "art/settings.h"
#include "art/text_art.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const int from = data[0] / 6;  // 0: no rows chosen
  const artfmt::RowRange rows = from == 0 ? artfmt::RowRange{} : artfmt::RowRange{from, from + 24};
  try {
    switch (data[0] % 6) {
      case 0:
        artfmt::read_bin(bytes, "fuzz.bin", rows);
        break;
      case 1:
        artfmt::read_ans(bytes, "fuzz.ans", rows);
        break;
      case 2:
        artfmt::read_xbin(bytes, "fuzz.xb", rows);
        break;
      case 3: {
        const auto settings = artfmt::Settings::parse("s = \"(555) 013-3370\"\n", "s.conf");
        artfmt::compose(artfmt::parse_screen(bytes, "fuzz.screen"), settings);
        break;
      }
      case 4:
        artfmt::Settings::parse(bytes, "fuzz.conf");
        break;
      default:
        artfmt::parse_text_art(bytes, "fuzz.art");
        break;
    }
  } catch (const artfmt::ArtError&) {
  }
  return 0;
}
