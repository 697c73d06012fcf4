// The terminal's key decoder on arbitrary bytes, split arbitrarily.
//
// The first input byte picks the options (UTF-8 or CP437, Linux console) and
// the second the read sizes; the rest is what the terminal sent, all at one
// moment.  Checked on every input:
// - the keys do not depend on how the bytes were split into reads;
// - no more keys come out than bytes went in;
// - after the Esc timeout has passed nothing is left pending;
// - every key is a set-1 make code, extended keys carry no character.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "hosts/ansi/key_decoder.h"

namespace {

using hosts::Keystroke;
using hosts::ansi::DecoderOptions;
using hosts::ansi::KeyDecoder;

void check(bool ok) {
  if (!ok) std::abort();
}

constexpr std::uint64_t t0_ms = 1000;

std::vector<Keystroke> decode(const DecoderOptions& options, std::string_view bytes,
                              std::size_t chunk) {
  KeyDecoder decoder(options);
  std::vector<Keystroke> keys;
  for (std::size_t i = 0; i < bytes.size(); i += chunk)
    decoder.feed(bytes.substr(i, chunk), t0_ms, keys);
  decoder.tick(t0_ms + options.esc_timeout_ms + 1, keys);
  check(!decoder.deadline_ms());
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  DecoderOptions options;
  options.utf8 = (data[0] & 1) == 0;
  options.linux_console = (data[0] & 2) != 0;
  const std::size_t chunk = 1 + data[1] % 7;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);

  const auto whole = decode(options, bytes, bytes.size() + 1);
  const auto split = decode(options, bytes, chunk);
  check(whole == split);
  check(whole.size() <= bytes.size());
  for (const Keystroke& k : whole) {
    if (k.kind != Keystroke::Kind::key) continue;
    check(k.scan < 0x80);
    check(!k.extended || k.ascii == 0);
  }
  return 0;
}
