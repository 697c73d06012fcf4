// libFuzzer target: the .PCB reader on arbitrary bytes, the first byte
// choosing rows of a longer piece (0: none).  It may refuse the input with
// ArtError; it must never crash or read or write outside the input and the
// piece.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "art/error.h"
#include "art/formats.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const artfmt::RowRange rows =
      data[0] == 0 ? artfmt::RowRange{} : artfmt::RowRange{data[0], data[0] + 24};
  try {
    artfmt::read_pcb(bytes, "fuzz.pcb", rows);
  } catch (const artfmt::ArtError&) {
  }
  return 0;
}
