// The module compiler: tune sources in, modules the decoder reads back cell
// by cell; faults named with their line.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <libopenmpt/libopenmpt_ext.hpp>

#include "program_run.h"
#include "sound/mixer.h"
#include "sound/mod_file.h"
#include "testkit.h"
#include "tools/modc/mod_writer.h"
#include "tools/modc/synth.h"
#include "tools/modc/tune_source.h"

namespace modc {
namespace {

// Runs the whole chain in memory. Samples are synthesised in the order the song lists them, so
// index i of one list belongs to index i of the other when both reach write_mod. A fault in the
// text leaves as an exception from parse_tune.
std::vector<std::uint8_t> compile(const std::string& text) {
  Song song = parse_tune(text, "t.tune");
  std::vector<SampleData> samples;
  for (const auto& s : song.samples) samples.push_back(synthesise(s));
  return write_mod(song, samples);
}

// Track a fills exactly 64 rows: six cells, then .*58 for rows 6 to 63. Row numbers in the checks
// below count from 0, so K, the alias, is row 5.
const char* const source = R"(title "probe"
sample lead "lead" wave=saw sustain=0.5 decay=0.1
sample kick "kick" drum=kick
alias K = C-2/kick~C20
track a lead:
  C-1 C#2 .~037 ^ B-3/kick K .*58
track b:
  .*64
pattern one
  2: a
  4: b
pattern two   # unused: dropped from the module
  1: b
order one*2
)";

TEST(Modc, CellsReadBackThroughTheDecoder) {
  const std::vector<std::uint8_t> bytes = compile(source);
  EXPECT_EQ(sound::mod_required_bytes(bytes), bytes.size());
  auto m = sound::decode_module(bytes);
  // Fatal checks, since the cell reads need the pattern to exist. One pattern played twice gives
  // one stored pattern and two orders.
  ASSERT_EQ(m->get_num_patterns(), 1);
  ASSERT_EQ(m->get_num_orders(), 2);
  EXPECT_EQ(m->get_sample_names().at(0), "lead");
  EXPECT_EQ(m->get_sample_names().at(1), "kick");
  // Fixed to channel 1 because the decoder counts from 0: it is the channel the source writes as
  // "2: a".
  auto cmd = [&](int row, int what) { return m->get_pattern_row_channel_command(0, row, 1, what); };
  using M = openmpt::module;
  // Notes: the decoder counts C-1 of a MOD as its note 49 (C-4) and so on.
  EXPECT_EQ(cmd(0, M::command_note), 49);
  EXPECT_EQ(cmd(0, M::command_instrument), 1);
  // Semitones above C-1: C#2 is 12 + 1 = 13, and B-3 in row 4 is 2 * 12 + 11 = 35.
  EXPECT_EQ(cmd(1, M::command_note), 49 + 13);
  EXPECT_EQ(cmd(2, M::command_note), 0);
  EXPECT_EQ(cmd(2, M::command_parameter), 0x37);
  EXPECT_EQ(cmd(4, M::command_note), 49 + 35);
  EXPECT_EQ(cmd(4, M::command_instrument), 2);
  EXPECT_EQ(cmd(5, M::command_instrument), 2);  // the alias
  // Row 3 is the ^ cell, which comes back as a volume command.
  EXPECT_EQ(m->format_pattern_row_channel_command(0, 3, 1, M::command_effect), "C");
  EXPECT_EQ(m->format_pattern_row_channel_command(0, 5, 1, M::command_effect), "C");
  EXPECT_EQ(cmd(5, M::command_parameter), 0x20);
  EXPECT_EQ(cmd(6, M::command_note), 0);
}

TEST(Modc, FaultsNameTheirLine) {
  struct Case {
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"track a:\n  .*63\npattern p\n  1: a\norder p\n", "t.tune:4: channel 1 has 63 rows, not 64"},
      {"track a:\n  C-4\n", "t.tune:2: bad note 'C-4' in 'C-4'"},
      {"track a:\n  C-1/nope\n", "t.tune:2: no sample 'nope'"},
      {"track a:\n  .~0G1\n", "t.tune:2: bad effect '0G1' in '.~0G1'"},
      {"pattern p\n  1: missing\n", "t.tune:2: no track 'missing'"},
      {"order p\n", "t.tune:1: no pattern 'p'"},
      {"tempo 20\n", "t.tune:1: expected a number 32..255, got '20'"},
      {"title \"x\"\n", "t.tune:1: no order"},
  };
  for (const Case& c : cases) {
    try {
      parse_tune(c.text, "t.tune");
      // Without this, a source that parses would pass unnoticed. It is not fatal, so the remaining
      // cases still run.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const SourceError& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
    }
  }
}

TEST(Modc, NotePeriods) {
  EXPECT_EQ(note_period("C-1"), 856);
  EXPECT_EQ(note_period("A-2"), 254);
  EXPECT_EQ(note_period("B-3"), 113);
  // Periods come from the customary MOD table, not from rounding: 856 / 2^(6/12) is about 605,
  // while the table has 604.
  EXPECT_EQ(note_period("F#1"), 604);
  // Zero means "not a note". E# and B# are refused although they would sound as F and C, as are
  // octaves outside 1 to 3, lower case and trailing text.
  for (const char* bad : {"E#2", "B#1", "H-2", "C-0", "C-4", "C2", "c-2", "C-2x"})
    EXPECT_EQ(note_period(bad), 0) << bad;
}

TEST(Modc, SustainedSamplesLoopOneCycle) {
  SampleData d = synthesise({"s",
                             "s",
                             {{"wave", "square"},
                              {"cycle", "64"},
                              {"sustain", "0.5"},
                              {"decay", "0.1"},
                              {"volume", "40"},
                              {"finetune", "-2"}}});
  EXPECT_EQ(d.loop_length, 64u);
  // The loop ends with the sample and starts on a whole cycle, so the jump back keeps the wave in
  // phase.
  EXPECT_EQ(d.loop_start + d.loop_length, d.pcm.size());
  EXPECT_EQ(d.loop_start % 64, 0u);
  EXPECT_EQ(d.volume, 40);
  EXPECT_EQ(d.finetune, -2);
  SampleData hat = synthesise({"h", "h", {{"drum", "hat"}}});
  EXPECT_EQ(hat.loop_length, 0u);
  // MOD stores sample lengths in 16-bit words, so an odd byte count could not be expressed.
  EXPECT_EQ(hat.pcm.size() % 2, 0u);
}

// The tool as the build runs it: a module written, a fault in the source
// (exit code 1, no module), an output that cannot be written (exit code 70,
// the file and the reason named, an earlier module kept).
TEST(Modc, ExitCodesForTheSourceAndTheOutput) {
  testkit::TempDir tmp;
  const auto at = [&](const char* name) { return tmp.path() / name; };
  std::ofstream(at("good.tune")) << source;
  std::ofstream(at("bad.tune")) << "track a lead:\n  C-1\n";
  std::ofstream(at("old.dat")) << "earlier";
  std::filesystem::create_directory(at("ro"));
  std::ofstream(at("ro") / "kept.dat") << "earlier";
  // Only the folder loses write permission; kept.dat itself stays writable. The refusal expected
  // below therefore comes from creating a new file beside it, not from opening it.
  std::filesystem::permissions(
      at("ro"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const bool can_refuse = !std::ofstream(at("ro") / "probe");  // root writes anywhere
  struct Case {
    std::string tune, out;
    int code;
    std::string err;  // the start of standard error
  };
  const Case cases[] = {
      {"good.tune", at("out.dat").string(), 0, ""},
      {"bad.tune", at("old.dat").string(), 1, "modc: " + at("bad.tune").string() + ":"},
      {"good.tune", (at("none") / "x.dat").string(), 70,
       "modc: cannot create " + (at("none") / "x.dat").string() + ": No such file or directory"},
      {"good.tune", (at("ro") / "kept.dat").string(), 70,
       "modc: cannot create " + (at("ro") / "kept.dat").string() + ": Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tune + " -> " + c.out);
    if (c.out == (at("ro") / "kept.dat").string() && !can_refuse) continue;
    const testkit::ProgramRun r =
        testkit::run_program(MODC_PATH, {at(c.tune.c_str()).string(), c.out});
    EXPECT_EQ(r.exit_code, c.code);
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << r.err;
  }
  // 1084 bytes is the header of a 31-sample MOD: 20 + 31 * 30 + 2 + 128 + 4. Anything larger holds
  // pattern data too.
  EXPECT_GT(std::filesystem::file_size(at("out.dat")), 1084u);
  EXPECT_FALSE(std::filesystem::exists(at("old.dat")));  // a bad source leaves no module
  std::ifstream kept(at("ro") / "kept.dat");
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), {}), "earlier");
  // Entries of a folder without write permission cannot be deleted, so it is restored before the
  // temporary folder goes.
  std::filesystem::permissions(at("ro"), std::filesystem::perms::owner_all);
}

}  // namespace
}  // namespace modc
