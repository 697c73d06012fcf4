/*
 * Lays a song and its samples out as the bytes of a ProTracker module: title, 31 sample headers,
 * order table, tag, patterns, then sample data. Entry i of samples must belong to song.samples[i],
 * since a header takes its name from one and its numbers from the other. The order table and the
 * pattern data share one renumbering, so they have to change together.
 */
#include "tools/modc/mod_writer.h"

#include <algorithm>
#include <map>
#include <string>

namespace modc {
namespace {

// Longer text is cut at the width and shorter text padded with zeros, so a name that fills its
// field has no terminator.
void put_text(std::vector<std::uint8_t>& out, const std::string& s, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i)
    out.push_back(i < s.size() ? static_cast<std::uint8_t>(s[i]) : 0);
}

// Words are stored high byte first; bits above the low 16 are lost, so the caller keeps v within
// 65535.
void put_word(std::vector<std::uint8_t>& out, std::size_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

}  // namespace

std::vector<std::uint8_t> write_mod(const Song& song, const std::vector<SampleData>& samples) {
  // Patterns are stored in the order they are first played; unused ones are dropped.
  std::map<int, int> stored;
  std::vector<int> stored_order;
  for (int p : song.order) {
    // An order of 5, 2, 5 stores pattern 5 as 0 and pattern 2 as 1, and plays 0, 1, 0. The numbers
    // must have no gaps, because the format holds no pattern count and players take the highest
    // order entry plus one.
    if (!stored.count(p)) {
      stored[p] = static_cast<int>(stored_order.size());
      stored_order.push_back(p);
    }
  }

  std::vector<std::uint8_t> out;
  put_text(out, song.title, 20);
  for (std::size_t i = 0; i < 31; ++i) {
    if (i < samples.size()) {
      const SampleData& s = samples[i];
      put_text(out, song.samples[i].name, 22);
      // Lengths and loop points count 16-bit words, hence the halving; a loop length of one word
      // means no loop.
      put_word(out, s.pcm.size() / 2);
      // Finetune is a signed nibble: -1 becomes 0x0F.
      out.push_back(static_cast<std::uint8_t>(s.finetune & 0x0F));
      out.push_back(static_cast<std::uint8_t>(s.volume));
      put_word(out, s.loop_length ? s.loop_start / 2 : 0);
      put_word(out, s.loop_length ? s.loop_length / 2 : 1);
    } else {
      put_text(out, "", 22);
      put_word(out, 0);
      out.push_back(0);
      out.push_back(0);
      put_word(out, 0);
      put_word(out, 1);
    }
  }
  out.push_back(static_cast<std::uint8_t>(song.order.size()));
  out.push_back(127);
  for (std::size_t i = 0; i < 128; ++i)
    out.push_back(i < song.order.size() ? static_cast<std::uint8_t>(stored[song.order[i]]) : 0);
  put_text(out, "M.K.", 4);

  for (int p : stored_order) {
    Pattern pattern = song.patterns[static_cast<std::size_t>(p)];
    for (const auto& row : pattern)
      for (const Cell& c : row) {
        // The instrument number is split over two bytes: instrument 0x12 with period 0x1AC and
        // effect 0xC gives 0x11, 0xAC, 0x2C, then the parameter.
        out.push_back(static_cast<std::uint8_t>((c.instrument & 0xF0) | (c.period >> 8)));
        out.push_back(static_cast<std::uint8_t>(c.period));
        out.push_back(static_cast<std::uint8_t>(((c.instrument & 0x0F) << 4) | (c.effect & 0x0F)));
        out.push_back(c.param);
      }
  }
  for (const SampleData& s : samples)
    for (std::int8_t v : s.pcm) out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

}  // namespace modc
