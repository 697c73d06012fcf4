// introkit: markup, glyph maps, band and dissolve tables, checks, builds and dumps.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <fstream>
#include <set>

#include "advice.h"
#include "app/snapshot.h"
#include "build.h"
#include "check.h"
#include "default_font.h"
#include "end_screen.h"
#include "geometry.h"
#include "glyph_map.h"
#include "kit_error.h"
#include "markup.h"
#include "pc/text_page.h"
#include "png_io.h"
#include "program_run.h"
#include "show_fixture.h"

namespace intro_test {
namespace {

using introkit::KitError;

// Turns a KitError into its message so that a test can compare the whole text with one EXPECT_EQ.
// A call that throws nothing gives "(no error)", which then shows up as the actual value in the
// failure output. Other exception types are not caught here and fail the test by themselves.
std::string error_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const KitError& e) {
    return e.what();
  }
  return "(no error)";
}

// Binary mode keeps the bytes as given, so a "\n" stays one byte on Windows too and the line,
// column and size figures the tests expect hold on both platforms. The stream closes on return, so
// the content is on file before the tool is started on it. A failed open is not reported here.
void write_file(const std::filesystem::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// The tool as a process.
testkit::ProgramRun introkit_run(const std::vector<std::string>& args) {
  // INTROKIT_PATH comes from the build as a macro. The result carries exit_code, out and err,
  // which the tests compare separately.
  return testkit::run_program(INTROKIT_PATH, args);
}

std::string first_line(const std::string& text) {
  // Without a newline, find gives npos and substr returns the whole text, so a one-line message
  // needs no special case.
  return text.substr(0, text.find('\n'));
}

TEST(Markup, CommandsAndTextToBytesAndBack) {
  // "{{" stands for one literal brace, while the closing brace after x is plain text and needs no
  // doubling. The newline inside the text becomes a space, and the one appended in the parse call
  // below leaves no byte behind.
  std::string text =
      "Hi {faster}{slower}{cycle 100 105 2}{restore}{drop}{copy 16 32 100}{{x}\nyo{char "
      "0}{restart}";
  std::vector<std::uint8_t> bytes = introkit::parse_markup(text + "\n", "t.txt");
  // A command is one code byte followed by its operands as raw bytes: {cycle 100 105 2} takes four
  // bytes and {faster} one. {char 0} puts a bare 0 into the text, so a zero byte cannot by itself
  // mean the end of the text.
  std::vector<std::uint8_t> want = {'H', 'i',  ' ',  0xF2, 0xF3, 0xFA, 100, 105,
                                    2,   0xFB, 0xFC, 0xFD, 16,   32,   100, '{',
                                    'x', '}',  ' ',  'y',  'o',  0,    0xE7};
  EXPECT_EQ(bytes, want);
  std::vector<std::uint8_t> field = bytes;
  // Pads the text with zeros to 4000 bytes, as in a fixed-size field. The round trip must drop
  // this padding after the restart byte, yet keep the 0 that {char 0} put before it.
  field.resize(4000, 0);
  EXPECT_EQ(introkit::parse_markup(introkit::format_markup(field), "again"), bytes);
}

TEST(Markup, BadMarkupNamesTheFileLineAndColumn) {
  struct Case {
    const char* text;
    const char* error;
  };
  // The column is counted from 1 and points at the opening brace of the markup, even where an
  // operand is at fault: "300" is blamed at column 3, where {copy starts. In the last case the
  // e-acute is two UTF-8 bytes, and the first of them, 0xC3 or 195, is reported at column 4.
  for (Case c :
       {Case{"ab\ncd {blink}", "s.txt:2:4: unknown markup {blink}"},
        Case{"{cycle 1 2}", "s.txt:1:1: {cycle} takes 3 numbers"},
        Case{"x {copy 1 2 300}", "s.txt:1:3: \"300\" in {copy} is not a number from 0 to 255"},
        Case{"x {faster", "s.txt:1:3: unclosed \"{\""},
        Case{"caf\xc3\xa9",
             "s.txt:1:4: character 195 is not plain ASCII; write {char N} for byte N"}}) {
    EXPECT_EQ(error_of([&] { introkit::parse_markup(c.text, "s.txt"); }), c.error);
  }
}

TEST(GlyphMap, StripsSingleGlyphsAndSharedCase) {
  // A strip places its characters side by side, one glyph width apart: with size 9 the space lies
  // at x 0, the 0 at x 9 and the escaped quote at x 18. An offset is y * 320 + x, so A at x 0, y
  // 10 gives 3200, and b at x 27, y 10 gives 3227.
  introkit::GlyphMap m = introkit::parse_glyph_map(
      "size 9 10\nstrip 0 0 \" 0\\\"\"   # space, zero, quote\nstrip 0 10 \"AB\"\nglyph 200 18 "
      "20\nglyph \"b\" 27 10\n"
      "lower-case-as-capitals\n",
      "g.map");
  EXPECT_EQ(m.offsets['0'], 9);
  EXPECT_EQ(m.offsets['"'], 18);
  EXPECT_EQ(m.offsets['A'], 3200);
  EXPECT_EQ(m.offsets['a'], 3200);
  EXPECT_EQ(m.offsets['b'], 3227) << "an own glyph wins over the capital";
  EXPECT_EQ(m.offsets[200], 20 * 320 + 18);
  // Neither c nor its capital has a glyph in this map, so the shared case has nothing to hand on
  // and the offset stays 0.
  EXPECT_EQ(m.offsets['c'], 0);
  // Only the offsets are compared, because the dump need not have the same strips and glyph lines
  // as the source to mean the same map.
  introkit::GlyphMap again = introkit::parse_glyph_map(introkit::format_glyph_map(m), "dump");
  EXPECT_EQ(again.offsets, m.offsets);
}

TEST(GlyphMap, GlyphOutsideTheSheetIsAnError) {
  // The whole cell has to fit, not just its corner: a 9-wide glyph at x 315 would end at 324, past
  // the 320 columns.
  EXPECT_EQ(error_of([] { introkit::parse_glyph_map("size 9 10\nglyph \"A\" 315 0\n", "g.map"); }),
            "g.map:2: the glyph of byte 65 at x 315, y 0 lies outside the 320 x 200 sheet");
  // Here the height is what fails: 195 + 10 is 205, past the 200 rows. The error names A, byte 65,
  // since it comes first in the strip.
  EXPECT_EQ(error_of([] { introkit::parse_glyph_map("size 9 10\nstrip 0 195 \"AB\"\n", "g.map"); }),
            "g.map:2: the glyph of byte 65 at x 0, y 195 lies outside the 320 x 200 sheet");
  EXPECT_EQ(error_of([] { introkit::parse_glyph_map("sizes 9 10\n", "g.map"); }),
            "g.map:1: unknown line \"sizes 9 10\"");
}

TEST(Geometry, DissolveOrdersNameEveryBlockOnce) {
  for (const char* kind : {"rows", "spiral", "random"}) {
    auto o = introkit::make_order(kind, 7);
    // The set drops repeats, so 160 members mean 160 different blocks. Its last member is the
    // largest, and 0x9F is 159, the last of 160 numbers counted from 0.
    std::set<int> blocks(o.begin(), o.end());
    EXPECT_EQ(blocks.size(), 160u) << kind;
    EXPECT_LE(*blocks.rbegin(), 0x9F) << kind;
    EXPECT_EQ(introkit::parse_order(introkit::format_order(o), "o"), o);
  }
  // A block number holds the column in its low digit and the block row in its high digit, 16
  // columns by 10 rows. The top row therefore ends with 0x0F at index 15, and the next block down
  // the right edge is 0x1F.
  auto spiral = introkit::make_order("spiral", 0);
  EXPECT_EQ(spiral[15], 0x0F);
  EXPECT_EQ(spiral[16], 0x1F) << "down the right edge after the top row";
}

TEST(Geometry, BandShapesStayOnTheScreen) {
  // The defaults give a level band 304 columns wide. Each column offset is a screen position, row
  // * 320 + x, so 60480 is row 189 at x 0, and a row step of 320 moves one screen row down.
  introkit::BandSpec straight;
  auto t = introkit::make_band(straight, 10);
  EXPECT_EQ(t.column_offsets.size(), 304u);
  EXPECT_EQ(t.column_offsets[0], 60480);
  EXPECT_EQ(t.column_offsets[303], 60480 + 303);
  EXPECT_EQ(t.row_steps[1], 320);
  // The values after the shape are top, left, width, rise, amplitude and period. The slant climbs
  // 40 rows over its 320 columns, from row 150 at the left edge to row 110 at the right.
  introkit::BandSpec slant{"slant", 150, 0, 320, 40, 0, 64};
  t = introkit::make_band(slant, 10);
  EXPECT_EQ(t.column_offsets[0], 150 * 320);
  EXPECT_EQ(t.column_offsets[319], 110 * 320 + 319);
  // Column 25 is a quarter of the period of 100, where the wave is at its full amplitude: row 100
  // + 12 is 112. The left edge of 8 is added to the column, which gives x 33.
  introkit::BandSpec wave{"wave", 100, 8, 300, 0, 12, 100};
  t = introkit::make_band(wave, 10);
  EXPECT_EQ(t.column_offsets[25], 112 * 320 + 8 + 25);
  EXPECT_EQ(introkit::parse_band(introkit::format_band(t), "b").column_offsets, t.column_offsets);
  // Top 195 with a height of 10 needs rows 195 to 204, and the screen ends at row 199. The height
  // is not part of the spec but is passed to make_band separately.
  introkit::BandSpec low{"straight", 195, 0, 304, 0, 0, 64};
  EXPECT_EQ(error_of([&] { introkit::make_band(low, 10); }),
            "band: column 0 reaches screen rows 195 to 204, outside 0 to 199");
}

TEST(Check, CarriedBlockKeepsToTheLimits) {
  // This is the baseline for the tests below: they start from init_carried and change single
  // fields, so a finding there comes from the change and not from the starting block.
  Block b;
  init_carried(b);
  EXPECT_EQ(introkit::check_block(b), std::vector<std::string>{});
}

TEST(Check, ReportsEveryValueOutsideTheLimits) {
  Block b;
  init_carried(b);
  b.set_word(data_at::glyph_height, 60);
  b.set_word(data_at::slide_in_step, 3);
  b.set_word(data_at::slide_out_step, 0);
  b.set_word(data_at::end_screen_size, 4001);
  for (int i = 0; i < 50; ++i)
    b.set_byte(static_cast<std::uint16_t>(data_at::closing_text + i), 10);
  // The high digit is the block row, so 0xA3 is row 10, column 3, and the screen has block rows 0
  // to 9.
  b.set_byte(data_at::dissolve_out_order + 5, 0xA3);
  b.set_byte(data_at::fade_in_steps, 0);
  // The commands sit at bytes 0, 1, 3, 7, 11 and 15, with the A at byte 2; these are the indexes
  // in the findings. The last copy takes five colours, 250 to 254, and would write them to 254 to
  // 258. One {slower} a pass is still accepted in pass 1 and goes below 0 in pass 2.
  set_text(b, "{drop}{slower}A{cycle 9 9 0}{copy 5 3 0}{copy 250 255 254}{restart}");
  std::vector<std::string> r = introkit::check_block(b);
  // The vectors are compared whole, so the order counts as well. The scroll text's operand faults
  // come before the faults found by following the text through its passes, which is why bytes 3, 7
  // and 11 stand ahead of bytes 0 and 1.
  std::vector<std::string> want = {
      "glyph_height 60 is above 50",
      "scroll_text[3]: CYCLE_BEGIN end colour 9 is not above its first colour 9",
      "scroll_text[7]: COPY_COLOURS source end 3 is not above the source first 5",
      "scroll_text[11]: COPY_COLOURS to colour 254 runs past colour 255",
      "scroll_text[0]: CYCLE_DROP with no colour-cycle slot active",
      "scroll_text[1] (pass 2 of the text): SCROLL_SLOWER takes scroll_speed below 0",
      "slide_in_step 3 does not divide 400",
      "slide_out_step is 0",
      "end_screen_size 4001 is above 4000",
      "closing_text: no \"$\" within its 50 bytes",
      "dissolve_out_order[5]: block 0xA3 names block row 10, below the screen",
      "fade_in_steps: work field not at its initial value",
  };
  EXPECT_EQ(r, want);
}

TEST(Check, SlotsAndSpeedCountAcrossRestarts) {
  Block b;
  init_carried(b);
  // A restart does not clear the colour-cycle slots, so this text adds one a pass. Twenty passes
  // fill the 20 slots and the {cycle} of pass 21 is one too many, although a single reading of the
  // text shows no fault.
  set_text(b, "{cycle 1 5 0}{faster}A{restart}");
  std::vector<std::string> r = introkit::check_block(b);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0],
            "scroll_text[0] (pass 21 of the text): CYCLE_BEGIN makes more than 20 colour-cycle "
            "slots active");
  // A speed that drops by one a pass runs out however fast it starts.
  b.set_word(data_at::scroll_speed, 100);
  // Up one and down two makes a net loss of one a pass. From 100, pass 100 starts at speed 1 and
  // ends at 0; pass 101 goes to 1, then 0, and its second {slower}, at byte 4, would take it to
  // -1. The number of passes followed must therefore grow with the starting speed.
  set_text(b, "A{faster}B{slower}{slower}C{restart}");
  r = introkit::check_block(b);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0],
            "scroll_text[4] (pass 101 of the text): SCROLL_SLOWER takes scroll_speed below 0");
  // A text that restarts before it has shown a glyph is reported for that alone. The speed of 100
  // is still set from above and adds no finding.
  set_text(b, "{restart}");
  r = introkit::check_block(b);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0], "scroll_text: no glyph byte before the first SCROLL_RESTART");
}

// Gives a test its own temporary directory. GoogleTest makes a new fixture object for each test,
// so files written by one are not reached through another's at().
struct KitFiles : ::testing::Test {
  testkit::TempDir tmp;
  std::filesystem::path at(const std::string& name) { return tmp.path() / name; }
  // Writes an indexed picture whose pixels run through entries 0 to colours - 1 in turn. The count
  // must be from 1 to 256: 0 would divide by zero, and more would wrap in the 8-bit pixel. An
  // ASSERT in this helper leaves only the helper, so the calling test goes on after a failure.
  void write_png(const std::string& name, int w, int h, int colours) {
    introkit::IndexedImage img;
    img.width = w, img.height = h;
    img.pixels.assign(static_cast<std::size_t>(w * h), 0);
    for (int i = 0; i < w * h; ++i)
      img.pixels[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i % colours);
    // The blue of 255 keeps each entry from being black, which matters to the tests that look for
    // black colours.
    for (int c = 0; c < colours; ++c) img.palette.push_back({static_cast<std::uint8_t>(c), 0, 255});
    std::string error;
    ASSERT_TRUE(introkit::write_indexed_png(at(name), img, &error)) << error;
  }
};

TEST_F(KitFiles, BadPicturesAreClearErrors) {
  write_png("small.png", 100, 50, 4);
  introkit::BuildOptions o;
  o.picture = at("small.png");
  Block b;
  EXPECT_EQ(error_of([&] { introkit::build_block(o, b); }),
            at("small.png").string() + ": the picture must be 320 x 200 pixels, not 100 x 50");
  pc::Frame f;  // a true-colour image of 320 distinct colours
  f.width = 320, f.height = 200;
  f.pixels.resize(320 * 200);
  // The colour depends on the column alone. Columns 0 to 255 of the top row use up the 256 entries
  // a palette can hold, so the 257th colour turns up at x 256, y 0, the place the message must
  // name.
  for (int i = 0; i < 320 * 200; ++i)
    f.pixels[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(i % 320) * 0x010203;
  ASSERT_TRUE(app::write_png(f, at("many.png")));
  o.picture = at("many.png");
  EXPECT_EQ(error_of([&] { introkit::build_block(o, b); }),
            at("many.png").string() + ": more than 256 colours (the 257th appears at x 256, y 0)");
}

TEST_F(KitFiles, PaletteGoesToSixBitsExactly) {
  // Each of the 64 levels of a 6-bit colour must survive the way to 8 bits and back, or a dumped
  // picture would not build into the same palette.
  for (int v = 0; v < 64; ++v)
    EXPECT_EQ(introkit::to_6bit(introkit::to_8bit(static_cast<std::uint8_t>(v))), v);
  introkit::IndexedImage img;
  img.width = 320, img.height = 200;
  img.pixels.assign(64000, 3);
  // The values are scaled by 63/255 and rounded to the nearest, not shifted right by two: 252
  // gives 62.26 and so 62, where a shift would give 63. Likewise 128 gives 31.6 and so 32.
  img.palette = {{0, 0, 0}, {255, 255, 255}, {128, 64, 32}, {4, 8, 252}};
  ASSERT_TRUE(introkit::write_indexed_png(at("p.png"), img, nullptr));
  introkit::BuildOptions o;
  o.picture = at("p.png");
  Block b;
  introkit::build_block(o, b);
  EXPECT_EQ(b.pixel(17, 33), 3);
  // Palette values are numbered three to a colour, so 3 to 11 are the entries 1 to 3 of the
  // picture. Value 12 is the red of entry 4, which the picture's palette does not have, and it
  // reads 0.
  std::vector<int> pal = {b.palette(3), b.palette(4), b.palette(5),  b.palette(6),  b.palette(7),
                          b.palette(8), b.palette(9), b.palette(10), b.palette(11), b.palette(12)};
  EXPECT_EQ(pal, (std::vector<int>{63, 63, 63, 32, 16, 8, 1, 2, 62, 0}));
}

TEST_F(KitFiles, DumpThenBuildGivesTheSameBlock) {
  Block original;
  make_test_content(original);
  // The text mixes commands, a doubled brace and a lone closing brace, so the dumped markup has to
  // escape them properly to build into the same bytes.
  set_text(original, "{cycle 100 105 2}Hello {{world}!{copy 1 2 3}{restart}");
  original.set_byte(data_at::entry_effect, 3);
  original.set_byte(data_at::exit_effect, 7);
  for (int i = 0; i < 160; ++i)
    original.set_byte(static_cast<std::uint16_t>(data_at::dissolve_in_order + i),
                      static_cast<std::uint8_t>(i));
  original.set_word(data_at::band_width, 100);
  original.set_byte(data_at::closing_text, '!');
  sync_windows(original);
  // The dump is made in this process, while the build runs as a separate one and learns of the
  // parts only through the show.ini the dump wrote. What the dump fails to record is therefore
  // missing from the second block.
  introkit::dump_block(original, at("parts"));
  std::string error;
  ASSERT_TRUE(write_block_file(at("orig.blk"), original, &error)) << error;
  const testkit::ProgramRun r = introkit_run(
      {"build", "--config", at("parts/show.ini").string(), "-o", at("again.blk").string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::ifstream a(at("orig.blk"), std::ios::binary), c(at("again.blk"), std::ios::binary);
  std::string x((std::istreambuf_iterator<char>(a)), {}),
      y((std::istreambuf_iterator<char>(c)), {});
  // The size is checked first, since two equally short or empty reads would also compare equal.
  // The contents are compared with EXPECT_TRUE so that a difference does not print both images.
  EXPECT_EQ(x.size(), image::end);
  EXPECT_TRUE(x == y) << "blocks differ";
}

// A file of any size but a block's is refused by every command that reads
// a block, with one line naming both sizes, and nothing is written.
TEST_F(KitFiles, FilesThatAreNoBlockAreRefusedWithTheirSize) {
  const pc::Frame frame{16, 8, std::vector<std::uint32_t>(16 * 8, 0x00FF8000)};
  ASSERT_TRUE(app::write_png(frame, at("picture.png")));
  std::ifstream png_in(at("picture.png"), std::ios::binary);
  const std::string png((std::istreambuf_iterator<char>(png_in)), {});
  // The PNG serves as one more kind of wrong content: a real file of another format. The fixture
  // gives each content a description, which the trace shows on failure.
  for (const auto& [what, bytes] : files_that_are_no_block(png)) {
    SCOPED_TRACE(what);
    write_file(at("bad.blk"), bytes);
    const std::string bad = at("bad.blk").string();
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"build", "--base", bad, "-o", at("out.blk").string()},
          {"check", bad},
          {"dump", bad, "-o", at("parts").string()}}) {
      SCOPED_TRACE(args[0]);
      const testkit::ProgramRun r = introkit_run(args);
      EXPECT_EQ(r.exit_code, 2);
      // The whole of stderr is compared, not its first line, so a second message after the refusal
      // would fail the test too.
      EXPECT_EQ(r.err, "introkit: " + no_block_error(bad, bytes.size()));
    }
    // Looked at after the three commands have run. Neither output path exists beforehand in this
    // test, so finding one means that a command wrote before it had accepted its input.
    EXPECT_FALSE(std::filesystem::exists(at("out.blk")));
    EXPECT_FALSE(std::filesystem::exists(at("parts")));
  }
  // A block itself passes.
  Block b;
  make_test_content(b);
  ASSERT_TRUE(write_block_file(at("good.blk"), b, nullptr));
  EXPECT_EQ(introkit_run({"check", at("good.blk").string()}).exit_code, 0);
}

TEST_F(KitFiles, ToolExitsWithCode2AndNamesThePlace) {
  write_file(at("bad.txt"), "ok\n{twirl}\n");
  testkit::ProgramRun r =
      introkit_run({"build", "--text", at("bad.txt").string(), "-o", at("x.blk").string()});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(first_line(r.err),
            "introkit: " + at("bad.txt").string() + ":2:1: unknown markup {twirl}");
  EXPECT_FALSE(std::filesystem::exists(at("x.blk")));

  // Every number given is checked, whatever its value.
  const std::pair<std::string, std::string> numbers[] = {
      {"--end-size=-1", "--end-size: not a number from 0 to 65535"},
      {"--speed=2147483647", "--speed: not a 16-bit number"},
      {"--slide-out-step=-40000", "--slide-out-step: not a 16-bit number"},
  };
  for (const auto& [arg, message] : numbers) {
    r = introkit_run({"build", arg, "-o", at("x.blk").string()});
    EXPECT_EQ(r.exit_code, 2) << arg;
    EXPECT_EQ(first_line(r.err), "introkit: " + message) << arg;
    EXPECT_FALSE(std::filesystem::exists(at("x.blk"))) << arg;
  }
  // -1 is a 16-bit value like any other, not a step left out.
  r = introkit_run({"build", "--slide-in-step=-1", "-o", at("s.blk").string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  Block s;
  ASSERT_TRUE(read_block_file(at("s.blk"), s, nullptr));
  // The word is read back unsigned, so -1 appears as 0xFFFF.
  EXPECT_EQ(s.word(data_at::slide_in_step), 0xFFFF);

  Block b;
  init_carried(b);
  // 7 goes into 400 57 times and leaves 1. A block that breaks a limit gives exit code 1 and its
  // findings on stdout; an input that cannot be used gives code 2 and a message on stderr.
  b.set_word(data_at::slide_in_step, 7);
  ASSERT_TRUE(write_block_file(at("odd.blk"), b, nullptr));
  r = introkit_run({"check", at("odd.blk").string()});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(first_line(r.out), at("odd.blk").string() + ": slide_in_step 7 does not divide 400");
}

// A directory, or an endless device, where a file is read: one line naming
// it and exit code 2, never an abort or a run out of memory; the reverse, a
// file where dump writes its directory, too.
TEST_F(KitFiles, InputsOfTheWrongKindAreOneLineAndExitCode2) {
  std::filesystem::create_directory(at("dir"));
  const std::string dir = at("dir").string();
  std::vector<std::pair<std::string, std::string>> inputs = {{dir, "it is a directory"}};
#ifdef _WIN32
  // The system's devices stand in every folder; a FIFO is a POSIX file.
  inputs.push_back({"NUL", "it is a device, not a file"});
#else
  // Opening a FIFO for reading waits until something opens it for writing, and nothing here does.
  // The tool has to look at the kind of file before it opens it, or this test would hang instead
  // of failing.
  const std::string fifo = at("fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  inputs.push_back({"/dev/zero", "it is a device, not a file"});
  inputs.push_back({fifo, "it is a FIFO, not a file"});
#endif
  const char* options[] = {"--text",    "--glyphs",      "--end-screen",
                           "--band",    "--dissolve-in", "--dissolve-out",
                           "--picture", "--font",        "--config"};
  for (const char* option : options) {
    for (const auto& [input, why] : inputs) {
      SCOPED_TRACE(std::string(option) + " " + input);
      const testkit::ProgramRun r =
          introkit_run({"build", option, input, "-o", at("x.blk").string()});
      EXPECT_EQ(r.exit_code, 2);
      // rfind with position 0 can match only at the start, so this is a "begins with" test. More
      // words may follow the reason on the line.
      EXPECT_EQ(first_line(r.err).rfind("introkit: " + input + ": cannot read: " + why, 0), 0u)
          << r.err;
      EXPECT_FALSE(std::filesystem::exists(at("x.blk")));
    }
  }
  Block b;
  init_carried(b);
  ASSERT_TRUE(write_block_file(at("b.blk"), b, nullptr));
  write_file(at("file"), "x");
  const testkit::ProgramRun dump =
      introkit_run({"dump", at("b.blk").string(), "-o", at("file").string()});
  EXPECT_EQ(dump.exit_code, 2);
  EXPECT_EQ(first_line(dump.err), "introkit: " + at("file").string() + ": not a directory");
}

// The band's numbers are checked on the command line: NaN, the infinities
// and values off the screen are refused with exit code 2.
TEST_F(KitFiles, BandNumbersOutOfRangeAreRefused) {
  // The number under test stands last in its list, after the shape it belongs to where one is
  // needed. The list mixes NaN in two spellings, both infinities, a finite but huge 1e308, and
  // plain values just below the allowed range.
  const std::vector<std::string> args[] = {{"--band=wave", "--band-period=0"},
                                           {"--band=wave", "--band-period=nan"},
                                           {"--band=wave", "--band-amplitude=inf"},
                                           {"--band=slant", "--band-rise=1e308"},
                                           {"--band=slant", "--band-rise=-inf"},
                                           {"--band-top=-1"},
                                           {"--band-width=0"},
                                           {"--band-left=NaN"},
                                           {"--seed=-1"}};
  // Taken by copy on purpose: the command and output path are inserted around the options, and the
  // array is const. The trace reads arg.back() before that, while the option under test is still
  // last.
  for (std::vector<std::string> arg : args) {
    SCOPED_TRACE(arg.back());
    arg.insert(arg.begin(), "build");
    arg.insert(arg.end(), {"-o", at("x.blk").string()});
    const testkit::ProgramRun r = introkit_run(arg);
    EXPECT_EQ(r.exit_code, 2);
    // The ranges and option names differ from case to case, so only the wording they share is
    // looked for.
    EXPECT_NE(first_line(r.err).find("is not a number from"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(at("x.blk")));
  }
}

// A part that build would refuse is not written; dump says which and why.
TEST_F(KitFiles, DumpNamesThePartBuildWouldRefuse) {
  Block b;
  init_carried(b);
  b.set_word(data_at::glyph_width, 300);  // wider than a glyph map can say
  EXPECT_EQ(error_of([&] { introkit::dump_block(b, at("parts")); }),
            (at("parts") / "glyphs.map").string() + ": not written: build would refuse it (" +
                (at("parts") / "glyphs.map").string() +
                ":2: \"300\" is not a number from 1 to 255)");
  EXPECT_FALSE(std::filesystem::exists(at("parts") / "glyphs.map"));
}

// Puts each piece of advice on a line of its own, so a test can compare the whole list as one
// string; no advice gives "".
std::string joined(const std::vector<introkit::Advice>& advice) {
  std::string s;
  for (const introkit::Advice& a : advice) s += introkit::format_advice(a) + "\n";
  return s;
}

// Each pitfall of a show that is inside the limits but will not be seen, on
// the default show, which has none.
TEST(Advice, WarnsOfAShowThatWillNotBeSeen) {
  const introkit::PartNames names{"pic.png", "font.png", "glyphs.map", "s.txt"};
  EXPECT_EQ(joined(introkit::advise(default_block(), names)), "");
  // Sets a range of colours, both ends included, to one value. Three palette values make a colour,
  // so colour 100 starts at palette value 300. The numbers are palette levels from 0 to 63, not
  // 8-bit ones.
  auto set_rgb = [](Block& b, int first, int last, std::array<std::uint8_t, 3> rgb) {
    for (int c = first; c <= last; ++c)
      for (int k = 0; k < 3; ++k) b.palette(3 * c + k) = rgb[static_cast<std::size_t>(k)];
  };
  // Each case names a change to a fresh default show and the full text of the warning it must
  // bring. The ends in {cycle} and {copy} are exclusive while the warnings speak in inclusive
  // ranges: {cycle 200 210 1} is reported as colours 200 to 209.
  const struct {
    const char* what;
    std::function<void(Block&)> change;
    std::string warning;
  } cases[] = {
      {"font left black",
       [&](Block& b) {
         set_rgb(b, 100, 104, {0, 0, 0});
       },
       "introkit: warning: pic.png: the picture's palette leaves the font's colours 100 to 104 "
       "black (no pixel of the picture uses them), so the scroll text does not show: give them "
       "colours in the picture's palette, or draw the font (font.png) in colours the picture "
       "gives\n"},
      {"inks as the background",
       [&](Block& b) {
         // Colour 100 is left as it is, and the four ink colours are set to the value it has in
         // the default show. The text is then invisible without a single black colour, which the
         // black check alone would miss.
         set_rgb(b, 101, 104, {3, 0, 10});
       },
       "introkit: warning: pic.png: the font's colours 101 to 104 have the same colour as the "
       "band's background (colour 100) in the picture's palette, so the scroll text does not "
       "show: give them other colours in the picture's palette, or draw the font (font.png) in "
       "colours that differ from its background\n"},
      {"blank sheet",
       [](Block& b) {
         for (int y = 0; y < sheet_height; ++y)
           for (int x = 0; x < sheet_width; ++x) b.sheet(x, y) = 0;
       },
       "introkit: warning: font.png: the font sheet has no pixel of any colour but 0, so the "
       "scroll text is a blank band: draw the glyphs in other colours (a build from a picture "
       "without --base or --font takes the default font)\n"},
      {"no glyph", [](Block& b) { set_text(b, "HI~{char 200}~ {restart}"); },
       "introkit: warning: s.txt: the scroll text's characters \"~\" and {char 200} have no glyph "
       "in the font (the glyph map (glyphs.map) gives them none or a blank cell), so they scroll "
       "by as blank cells: add them to the font sheet and the glyph map, or leave them out\n"},
      {"cycle on nothing", [](Block& b) { set_text(b, "HI{cycle 200 210 1}{restart}"); },
       "introkit: warning: s.txt: {cycle 200 210 1} (byte 2 of the scroll text) turns colours "
       "200 to 209, which no pixel of the picture or the font uses, so it changes nothing on the "
       "screen: cycle colours the picture is drawn in, or leave it out\n"},
      {"copy of black",
       [&](Block& b) {
         // The default text's own copy command reads from this range. The font's colours are fine
         // at the start and turn black only when the command is reached, at byte 249 of the text.
         set_rgb(b, 200, 214, {0, 0, 0});
       },
       "introkit: warning: s.txt: {copy 200 205 100} (byte 249 of the scroll text) copies colours "
       "200 to 204, which the picture's palette (pic.png) leaves black, onto colours 100 to 104, "
       "so what is drawn in them turns black: give those entries colours in the picture's "
       "palette, or copy from colours it gives\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new copy for each case keeps one change from reaching the next. The block holds two
    // 64000-byte sheets and more, so it goes on the heap.
    auto b = std::make_unique<Block>(default_block());
    c.change(*b);
    const std::string all = joined(introkit::advise(*b, names));
    // Searched for rather than compared whole, because one change may bring further warnings; the
    // failure prints the full list.
    EXPECT_NE(all.find(c.warning), std::string::npos) << all;
  }
}

struct DefaultFontFiles : KitFiles {
  // A 320 x 200 picture drawn in `colours` (in turn), with a palette of 256
  // entries none of which is black.
  void picture(const std::string& name, const std::vector<int>& colours) {
    // The 64000 pixels step through the given list, so each colour in it is used and the entries
    // left out of it are the free ones. The list must not be empty, as its size is the divisor.
    introkit::IndexedImage img;
    img.width = 320, img.height = 200;
    for (int i = 0; i < 64000; ++i)
      img.pixels.push_back(
          static_cast<std::uint8_t>(colours[static_cast<std::size_t>(i) % colours.size()]));
    for (int c = 0; c < 256; ++c) img.palette.push_back({static_cast<std::uint8_t>(c), 200, 100});
    ASSERT_TRUE(introkit::write_indexed_png(at(name), img, nullptr));
  }
  // Gives the 256 colour numbers except those named, so a test can say which palette entries a
  // picture leaves free.
  static std::vector<int> all_but(const std::set<int>& left_out) {
    std::vector<int> v;
    for (int c = 0; c < 256; ++c)
      if (!left_out.count(c)) v.push_back(c);
    return v;
  }
  // Lists the first bytes of the scroll text in decimal, with a space after each one, the last
  // included; expected strings need that trailing space.
  std::string text_bytes(const Block& b, int count) {
    std::string s;
    for (int i = 0; i < count; ++i)
      s += std::to_string(b.byte(static_cast<std::uint16_t>(data_at::scroll_text + i))) + " ";
    return s;
  }
};

// A picture brought without a font gets the default one in entries no pixel
// uses, its colours with it, and the scroll text's commands on them follow.
TEST_F(DefaultFontFiles, GoesIntoFreeEntriesWithTheTextsCommands) {
  const introkit::IndexedImage& font = introkit::default_font().sheet;
  // The commands touch the font's colours in three ways: a cycle over its inks, a copy with source
  // and target in the font, and a copy with only its target there. The text has no {restart}; the
  // build adds the closing byte 231.
  write_file(at("s.txt"), "{cycle 101 104 3}HI{copy 100 105 100}{copy 200 205 100}");
  std::vector<int> first_150;
  for (int c = 0; c < 150; ++c) first_150.push_back(c);
  picture("busy.png", first_150);
  introkit::BuildOptions o;
  o.picture = at("busy.png"), o.text = at("s.txt");
  auto b = std::make_unique<Block>();
  EXPECT_EQ(joined(introkit::build_block(o, *b)),
            "introkit: note: " + at("busy.png").string() +
                ": no --font: the default font is used, in colours 150 to 154 of the palette (no "
                "pixel of the picture uses them)\n"
                "introkit: note: " +
                at("s.txt").string() +
                ": 3 colour commands of the scroll text on the default font's colours 100 to 104 "
                "now work on its colours 150 to 154\n");
  // Font colours move by 50, since entries 0 to 149 are taken: 101 to 104 becomes 151 to 154, and
  // the exclusive end 105 becomes 155. The source 200 to 205 of the last copy is no font colour
  // and stays, while its target goes from 100 to 150.
  EXPECT_EQ(text_bytes(*b, 15), "250 151 154 3 72 73 253 150 155 150 253 200 205 150 231 ");
  // Samples the sheet in steps of 3 and 7 pixels. Background and ink alike must have moved by the
  // same 50.
  for (int y = 0; y < 200; y += 7)
    for (int x = 0; x < 320; x += 3)
      ASSERT_EQ(b->sheet(x, y), font.pixels[static_cast<std::size_t>(y * 320 + x)] + 50);
  // Fifteen values are five colours of three. They must equal the default show's entries 100 to
  // 104, so that the font looks the same in its new place.
  for (int k = 0; k < 15; ++k)
    EXPECT_EQ(b->palette(3 * 150 + k),
              default_block()
                  .picture[static_cast<std::uint16_t>(picture_at::picture_palette + 3 * 100 + k)]);
  // Only colours move; a glyph's place on the sheet does not, so its offset must be the default
  // one. The offsets are words, hence two bytes a character.
  EXPECT_EQ(b->word(data_at::glyph_offsets + 2 * 'H'),
            default_block().word(data_at::glyph_offsets + 2 * 'H'));
  EXPECT_EQ(joined(introkit::advise(*b, introkit::part_names(o))), "");

  // Free entries not in a row: the font goes there, a range over it cannot.
  picture("gaps.png", all_but({10, 20, 30, 40, 50}));
  o.picture = at("gaps.png");
  const std::string gaps = joined(introkit::build_block(o, *b));
  EXPECT_NE(gaps.find("in colours 10, 20, 30, 40 and 50 of the palette"), std::string::npos)
      << gaps;
  EXPECT_NE(gaps.find("introkit: warning: " + at("s.txt").string() +
                      ": {cycle 101 104 3} (byte 0 of the scroll text) is on the default font's "
                      "colours and others, or on colours that no longer lie in a row, and stays "
                      "as it is: change it to the font's new colours 10, 20, 30, 40 and 50\n"),
            std::string::npos)
      << gaps;
  // A cycle can name only a run of colours, and 20, 30, 40 and 50 are not one, so its operands are
  // left as written.
  EXPECT_EQ(text_bytes(*b, 4), "250 101 104 3 ");

  // No room: said, and the font stays in its own colours.
  picture("full.png", all_but({7, 9}));
  o.picture = at("full.png");
  EXPECT_EQ(joined(introkit::build_block(o, *b)),
            "introkit: warning: " + at("full.png").string() +
                ": the default font needs 5 palette entries that no pixel of the picture uses, "
                "and the picture leaves only 2 free: the font stays in its colours 100 to 104, "
                "with the colours the picture gives them; leave entries unused in the picture, "
                "or give --font with a font sheet drawn in the picture's colours\n");
  // Pixel 321 is x 1, y 1, and it has its original colour. The same block has been through two
  // earlier builds that moved the font, so the sheet must be written anew and not keep what they
  // left.
  EXPECT_EQ(b->sheet(1, 1), font.pixels[321]);
}

// The pitfall as an artist meets it: a 50-colour picture over the default
// show leaves its font black, which build and check both say (check still
// exits 0); without the base the default font comes in its own colours.
TEST_F(KitFiles, PictureThatHidesTheFontIsWarnedOf) {
  ASSERT_TRUE(write_block_file(at("default.blk"), default_block(), nullptr));
  // Fifty colours use entries 0 to 49 and the file's palette ends there, so entries 100 to 104,
  // where the default show's font is drawn, come out black.
  write_png("pic.png", 320, 200, 50);
  write_file(at("s.txt"), "HELLO");
  // Returns the exit code and hands stderr back through err. It also checks that stdout is empty,
  // so advice must go to stderr, even from check.
  auto run = [&](const std::vector<std::string>& args, std::string& err) {
    const testkit::ProgramRun r = introkit_run(args);
    err = r.err;
    EXPECT_EQ(r.out, "") << args[0];
    return r.exit_code;
  };
  const std::string black =
      ": the picture's palette leaves the font's colours 100 to 104 black (no pixel of the "
      "picture uses them), so the scroll text does not show";
  std::string err;
  EXPECT_EQ(run({"build", "--base", at("default.blk").string(), "--picture", at("pic.png").string(),
                 "--text", at("s.txt").string(), "-o", at("a.blk").string()},
                err),
            0);
  EXPECT_NE(err.find("introkit: warning: " + at("pic.png").string() + black), std::string::npos)
      << err;
  // The check sees only the finished block, so its warning names the block file where the build
  // named the picture.
  EXPECT_EQ(run({"check", at("a.blk").string()}, err), 0);
  EXPECT_NE(err.find("introkit: warning: " + at("a.blk").string() + black), std::string::npos)
      << err;

  EXPECT_EQ(run({"build", "--picture", at("pic.png").string(), "--text", at("s.txt").string(), "-o",
                 at("b.blk").string()},
                err),
            0);
  // Entries 50 to 99 are free as well, yet the font is put at 100 to 104: its own colours come
  // first when the picture leaves them unused.
  EXPECT_EQ(err, "introkit: note: " + at("pic.png").string() +
                     ": no --font: the default font is used, in colours 100 to 104 of the palette "
                     "(no pixel of the picture uses them)\n");
  EXPECT_EQ(run({"check", at("b.blk").string()}, err), 0);
  EXPECT_EQ(err, "");
}

TEST(BlockFile, FieldsLieAtTheirImageOffsets) {
  // The offsets are written out as numbers, not through the data_at constants, so a wrong constant
  // cannot agree with itself here.
  std::vector<std::uint8_t> img(image::end, 0);
  img[0x077B] = 11;                    // font_sheet, first pixel
  img[0x077B + 63999] = 12;            // font_sheet, last pixel (in the data area's first bytes)
  img[0x10170 + 0x891E] = 3;           // entry_effect
  img[0x10170 + 0x8BF6] = 'Q';         // scroll_text[0]
  img[0x1EB90 + 0x0006] = 33;          // picture_palette[0]
  // The pixels begin at 0x0306, straight after the 768 palette bytes that start at 0x0006.
  img[0x1EB90 + 0x0306 + 63999] = 44;  // last picture pixel
  Block b;
  load_image(b, img.data(), img.size());
  EXPECT_EQ(b.sheet(0, 0), 11);
  // This pixel lies at 0x077B + 63999, or 65914, which is byte 10 of the data area at 65904. The
  // sheet and the data area share those bytes, and the save below must give them back unchanged.
  EXPECT_EQ(b.font_byte(font_at::font_sheet + 63999), 12);
  EXPECT_EQ(b.byte(data_at::entry_effect), 3);
  EXPECT_EQ(b.byte(data_at::scroll_text), 'Q');
  EXPECT_EQ(b.palette(0), 33);
  EXPECT_EQ(b.pixel(319, 199), 44);
  EXPECT_EQ(save_image(b), img);
  // A short file reads as zero past its end.
  load_image(b, img.data(), 0x10170 + 0x891F);
  EXPECT_EQ(b.byte(data_at::entry_effect), 3);
  EXPECT_EQ(b.byte(data_at::scroll_text), 0);
  EXPECT_EQ(b.pixel(319, 199), 0);
}

// A `.screen` source as an end screen: the grids, the fill, and a `place`
// line's text from the settings file; a fault names the source's line.
TEST_F(KitFiles, ScreenSourceAsEndScreen) {
  // A grid takes exactly 25 lines, so 24 empty ones follow the single written line in both the
  // chars and the attrs grid.
  std::string grid_rest(24, '\n');
  // In the attrs grid a letter stands for the attribute given under keys, here x for 4F, and the
  // digit 7 for attribute 07. Cells past the end of a line take the fill, 1E.
  write_file(at("end.screen"), "screen farewell\nfill 1E\nchars\nBye \xe2\x96\x88\n" + grid_rest +
                                   "attrs\nxx7\n" + grid_rest +
                                   "keys\nx = 4F\nend\nplace 5 3 x phone\n");
  write_file(at("texts.conf"), "phone = \"555-0199\"\n");
  introkit::EndScreen s = introkit::read_end_screen(at("end.screen"), at("texts.conf"));
  EXPECT_EQ(s.size, 4000);
  auto cell = [&](int col, int row) {
    const pc::ConstTextPage page(s.cells);
    return std::pair<int, int>{page.char_at(col, row), page.attr_at(col, row)};
  };
  EXPECT_EQ(cell(1, 1), (std::pair<int, int>{'B', 0x4F}));
  EXPECT_EQ(cell(3, 1), (std::pair<int, int>{'e', 0x07}));
  // The full block, U+2588, is three bytes in the source but one cell on the page, as character
  // 0xDB of code page 437.
  EXPECT_EQ(cell(5, 1), (std::pair<int, int>{0xDB, 0x1E})) << "the fill beyond a short line";
  // The placed text is the value of phone in the settings file, not the word itself. It has eight
  // characters, so from column 5 it runs to column 12, whose cell holds the final 9.
  EXPECT_EQ(cell(5, 3), (std::pair<int, int>{'5', 0x4F}));
  EXPECT_EQ(cell(12, 3), (std::pair<int, int>{'9', 0x4F}));
  EXPECT_EQ(cell(80, 25), (std::pair<int, int>{' ', 0x1E}));

  write_file(at("bad.screen"), "screen bad\nchars\nx\n");
  EXPECT_EQ(error_of([&] { introkit::read_end_screen(at("bad.screen")); }),
            at("bad.screen").string() + ":2: chars needs 25 lines, the file has 1 after it");
  Block b;
  introkit::BuildOptions o;
  o.end_screen = at("end.screen");
  // The end screen needs a text from the settings, so a settings file that does not exist has to
  // stop the build with that file's name.
  o.settings = at("none.conf");
  EXPECT_EQ(error_of([&] { introkit::build_block(o, b); }),
            at("none.conf").string() + ": cannot open the file");
}

// An .ANS end screen is read as screentool reads it: its notes come back as
// advice, and a file that runs its cursor far off the page builds.
TEST_F(KitFiles, AnsEndScreenAdviceAndFarMoves) {
  std::string down;
  // The moves add up to 29,997,000 rows if nothing holds the cursor, and the erase at the end then
  // works from wherever it stands. The build must neither fail nor give advice.
  for (int i = 0; i < 3000; ++i) down += "\x1b[9999B";
  write_file(at("far.ans"), down + "\x1b[J");
  // The 80th character already takes the cursor to row 2, and the CR LF then takes it on to row 3.
  write_file(at("held.ans"), std::string(80, '=') + "\r\nnext row\r\n");
  Block b;
  introkit::BuildOptions o;
  o.end_screen = at("far.ans");
  EXPECT_TRUE(introkit::build_block(o, b).empty());
  o.end_screen = at("held.ans");
  const std::vector<introkit::Advice> advice = introkit::build_block(o, b);
  ASSERT_EQ(advice.size(), 1u);
  EXPECT_EQ(introkit::format_advice(advice[0]),
            "introkit: note: " + at("held.ans").string() +
                ": a CR LF right after a full row leaves the next row empty, as DOS shows it (row "
                "2); the file may have been written for a terminal that holds the wrap after "
                "column 80");
  // A row is 80 cells of two bytes, 160 in all, so this is the first character of row 3. It shows
  // that the page itself has the empty row the note speaks of.
  EXPECT_EQ(b.byte(data_at::end_screen + 2 * 160), 'n');
}

}  // namespace
}  // namespace intro_test

namespace intro_test {
namespace {

TEST(EndScreenFiles, AnsiColoursMovesAndSauce) {
  // After X at column 10 the cursor stands at 11, and moving 2 right puts Y at column 13. The byte
  // 0x1A ends the drawing, so the SAUCE text behind it is not drawn.
  std::string ans =
      "\x1b[2J\x1b[1;33;44mHi\x1b[0m\r\n\x1b[5;10H\x1b[35mX\x1b[2CY\x1a"
      "SAUCE00 ignored";
  introkit::EndScreen s = introkit::parse_ansi(ans, "a.ans");
  const pc::ConstTextPage page(s.cells);
  EXPECT_EQ(page.char_at(1, 1), 'H');
  EXPECT_EQ(page.attr_at(1, 1), 0x1E) << "bright yellow on blue";
  EXPECT_EQ(page.char_at(2, 1), 'i');
  EXPECT_EQ(page.char_at(10, 5), 'X');
  // Magenta on black, without the brightness or the blue, which shows that the reset before it
  // cleared both.
  EXPECT_EQ(page.attr_at(10, 5), 0x05);
  EXPECT_EQ(page.char_at(13, 5), 'Y');
  int letters = 0;
  // Characters are at even offsets and attributes at odd ones, hence the step of 2. Untouched
  // cells must hold a space, not 0, for the count to come to the four letters H, i, X and Y.
  for (int i = 0; i < 4000; i += 2) letters += s.cells[i] != ' ';
  EXPECT_EQ(letters, 4) << "nothing of the SAUCE record";
}

}  // namespace
}  // namespace intro_test
