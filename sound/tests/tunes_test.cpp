// The two tunes as built: complete 4-channel modules the kit accepts, at
// least a minute long before they loop, with sound all the way through, and
// not the same piece.
#include <gtest/gtest.h>

#include <libopenmpt/libopenmpt_ext.hpp>

#include "sound/minimod.h"
#include "sound/mixer.h"
#include "sound/mod_file.h"
#include "test_mod.h"

namespace sound {
namespace {

// Keeps the file's bytes beside the decoder, since the size checks need the one and the playing
// tests the other.
struct Tune {
  std::vector<std::uint8_t> bytes;
  std::shared_ptr<openmpt::module_ext> module;
};

Tune load(const char* name) {
  Tune t;
  t.bytes = sound_test::read_bytes(std::filesystem::path(BBS_TUNE_DIR) / name);
  t.module = decode_module(t.bytes);
  return t;
}

TEST(Tunes, AreCompleteFourChannelModules) {
  for (const char* name : {"QORapp.dat", "VEXO.dat"}) {
    Tune t = load(name);
    ASSERT_GT(t.bytes.size(), mod_header_bytes) << name;
    // Equal, not just long enough: the built file may not carry bytes past its last sample either.
    EXPECT_EQ(mod_required_bytes(t.bytes), t.bytes.size()) << name;
    EXPECT_LE(t.bytes.size(), free_memory_bytes) << name;
    EXPECT_EQ(t.module->get_num_channels(), 4) << name;
    EXPECT_EQ(t.module->get_metadata("type"), "mod") << name;
    EXPECT_GE(t.module->get_duration_seconds(), 60.0) << name;
  }
}

TEST(Tunes, SoundAllTheWayThrough) {
  for (const char* name : {"QORapp.dat", "VEXO.dat"}) {
    Tune t = load(name);
    Mixer m;
    m.post(Mixer::Play{t.module, Output::clean, 10000});
    // Rounded down, so a last part of a second is not measured.
    const int seconds = static_cast<int>(t.module->get_duration_seconds());
    // 10000 frames at 10000 Hz are one second, so a single quiet second anywhere in the tune fails
    // with its position.
    std::vector<std::int16_t> second(10000);
    for (int s = 0; s < seconds; ++s) {
      m.render(second.data(), second.size());
      EXPECT_GT(sound_test::rms(second.data(), second.size()), 1000.0)
          << name << " at " << s << " s";
    }
  }
}

TEST(Tunes, AreDifferentPieces) {
  Tune a = load("QORapp.dat"), b = load("VEXO.dat");
  EXPECT_NE(a.module->get_metadata("title"), b.module->get_metadata("title"));
  std::vector<std::int16_t> first_row(1000);
  // The tempo is asked for after 1000 frames, 100 ms, have been decoded, so that a tempo set in
  // the first row has taken hold. The samples themselves are not used.
  a.module->read(10000, first_row.size(), first_row.data());
  b.module->read(10000, first_row.size(), first_row.data());
  EXPECT_NE(a.module->get_current_tempo(), b.module->get_current_tempo());
  EXPECT_NE(a.module->get_duration_seconds(), b.module->get_duration_seconds());
  // The header is left out because the titles in it already differ; patterns and sample data have
  // to differ too.
  EXPECT_NE(std::vector<std::uint8_t>(a.bytes.begin() + mod_header_bytes, a.bytes.end()),
            std::vector<std::uint8_t>(b.bytes.begin() + mod_header_bytes, b.bytes.end()));
}

}  // namespace
}  // namespace sound
