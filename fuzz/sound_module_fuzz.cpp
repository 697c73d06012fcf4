// libFuzzer target: the kit's module checks and decoding, and the module
// compiler's tune reader, on arbitrary bytes.  A file may be refused; nothing
// may crash or read outside the input.
#include <cstddef>
#include <cstdint>
#include <libopenmpt/libopenmpt.hpp>
#include <string>
#include <vector>

#include "sound/mixer.h"
#include "sound/mod_file.h"
#include "tools/modc/tune_source.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::vector<std::uint8_t> bytes(data + 1, data + size);
  if (data[0] % 2 == 0) {
    const std::size_t needed = sound::mod_required_bytes(bytes);
    if (needed == 0 || needed > bytes.size()) return 0;
    try {
      sound::Mixer mixer;
      mixer.post(sound::Mixer::Play{sound::decode_module(bytes), sound::Output::speaker, 10000});
      std::vector<std::int16_t> out(2000);
      mixer.render(out.data(), out.size());
    } catch (const openmpt::exception&) {
    }
  } else {
    try {
      modc::parse_tune(std::string(bytes.begin(), bytes.end()), "fuzz.tune");
    } catch (const modc::SourceError&) {
    }
  }
  return 0;
}
