// screentool's reading of art against a renderer of ANSI art that nobody here
// wrote (Debian's ansilove, installed by scripts/setup): every shipped
// screen's .ans, .bin and .xb export and the period-style fixtures below,
// drawn by both, must give the same cells.  The two fonts' glyph shapes
// differ, so each image is decoded back to cells against its own program's
// drawing of every character and colour.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "art/formats.h"
#include "art/vga_look.h"
#include "png_io.h"
#include "program_run.h"
#include "testkit.h"

namespace {

namespace fs = std::filesystem;
using Rgb = std::array<std::uint8_t, 3>;

constexpr int columns = 80, rows = 25, cell_h = 16;

class Image {
 public:
  explicit Image(const fs::path& png) {
    std::string error;
    ok_ = introkit::read_indexed_png(png, img_, &error);
    EXPECT_TRUE(ok_) << error;
  }
  bool ok() const { return ok_; }
  int cell_w() const { return img_.width / columns; }
  int cell_rows() const { return img_.height / cell_h; }
  Rgb at(int x, int y) const { return img_.palette[img_.pixels[y * img_.width + x]]; }

 private:
  introkit::IndexedImage img_;
  bool ok_ = false;
};

// What one program draws: its colours and the lit pixels of each character,
// learned from its drawing of the chart (below).
class Reader {
 public:
  Reader(const Image& chart, int width) : width_(width) {
    for (int colour = 0; colour < 16; ++colour)
      colours_[pixel(chart, 1 + colour, 6, 0, 0)] = colour;
    for (int colour = 0; colour < 8; ++colour) colours_[pixel(chart, 1 + colour, 7, 0, 0)] = colour;
    const Rgb on = pixel(chart, 8, 6, 0, 0);  // light grey
    for (int c = 0; c < 256; ++c) {
      const int column = c % columns + 1, row = c / columns + 1;
      std::vector<bool> lit;
      for (int y = 0; y < cell_h; ++y)
        for (int x = 0; x < width_; ++x) lit.push_back(pixel(chart, column, row, x, y) == on);
      chars_[lit].insert(c);
    }
  }

  // What a cell may show: each reading as character | lit colour << 8 |
  // unlit colour << 12 (▄ in red on blue looks as ▀ in blue on red: both
  // stand), or a cell of one colour as solid(colour).  Empty for a cell of
  // colours the chart does not have or of more than two.
  static int solid(int colour) { return 0x10000 | colour; }
  std::set<int> read(const Image& image, int column, int row) const {
    if (row > image.cell_rows()) return {solid(0)};  // below the image: black
    std::vector<Rgb> px;
    std::set<Rgb> distinct;
    for (int y = 0; y < cell_h; ++y)
      for (int x = 0; x < width_; ++x) {
        px.push_back(pixel(image, column, row, x, y));
        distinct.insert(px.back());
      }
    for (const Rgb& c : distinct)
      if (!colours_.count(c)) return {};
    if (distinct.size() == 1) return {solid(colours_.at(*distinct.begin()))};
    if (distinct.size() != 2) return {};
    std::set<int> out;
    const Rgb a = *distinct.begin(), b = *distinct.rbegin();
    for (const auto& [on, off] : {std::pair{a, b}, std::pair{b, a}}) {
      std::vector<bool> lit;
      for (const Rgb& p : px) lit.push_back(p == on);
      const auto it = chars_.find(lit);
      if (it == chars_.end()) continue;
      for (int c : it->second) out.insert(c | colours_.at(on) << 8 | colours_.at(off) << 12);
    }
    return out;
  }

 private:
  Rgb pixel(const Image& image, int column, int row, int x, int y) const {
    return image.at((column - 1) * image.cell_w() + x, (row - 1) * cell_h + y);
  }
  int width_;
  std::map<Rgb, int> colours_;
  std::map<std::vector<bool>, std::set<int>> chars_;
};

// Every character on light grey, then the 16 foreground colours as full
// blocks and the 8 backgrounds as spaces.
pc::TextScreen chart_cells() {
  pc::TextScreen cells{};
  for (int i = 0; i < columns * rows; ++i) cells[i * 2] = ' ', cells[i * 2 + 1] = 0x07;
  for (int c = 0; c < 256; ++c) cells[c * 2] = static_cast<std::uint8_t>(c);
  for (int colour = 0; colour < 16; ++colour) {
    const int cell = 5 * columns + colour;
    cells[cell * 2] = 0xDB, cells[cell * 2 + 1] = static_cast<std::uint8_t>(colour);
  }
  for (int colour = 0; colour < 8; ++colour) {
    const int cell = 6 * columns + colour;
    cells[cell * 2 + 1] = static_cast<std::uint8_t>(colour << 4);
  }
  return cells;
}

// An Artworx file of the cells, with the VGA's font and text colours among the
// EGA's 64.
std::string artworx(const pc::TextScreen& cells) {
  std::string palette(192, '\0');
  const std::string vga = artfmt::vga_text_palette();
  const int entry[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  for (int i = 0; i < 16; ++i) palette.replace(entry[i] * 3, 3, vga.substr(i * 3, 3));
  return "\x01" + palette + artfmt::vga_font() + std::string(cells.begin(), cells.end());
}

// ansilove's path, found on PATH as a shell finds it; empty when it is not there.
fs::path ansilove_program() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const fs::path candidate = fs::path(dir.empty() ? "." : dir) / "ansilove";
    if (fs::is_regular_file(candidate)) return candidate;
  }
  return {};
}

class Ansilove : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    GTEST_SKIP() << "ansilove is a program of the Linux build's system; the Windows build's "
                    "pictures are held to the Linux build's byte for byte instead";
#endif
    ansilove_ = ansilove_program();
    ASSERT_FALSE(ansilove_.empty()) << "ansilove is not installed (scripts/setup installs it)";
  }

  std::string path(const std::string& name) const {
    return (tmp_.path() / name).string();
  }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  std::string theirs(const std::string& in) const {
    const std::string out = in + ".theirs.png";
    // 80 columns: a .bin is 160 wide to it unless told.
    const std::string ext = fs::path(in).extension().string();
    std::vector<std::string> args = {"-q", "-b", "9", "-o", out, in};
    if (ext == ".bin" || ext == ".ans" || ext == ".pcb") args.insert(args.begin(), {"-c", "80"});
    const testkit::ProgramRun r = testkit::run_program(ansilove_, args);
    EXPECT_EQ(r.exit_code, 0) << in << ": " << r.err;
    return out;
  }
  static std::string ours(const std::string& in) {
    const std::string out = in + ".ours.png";
    const testkit::ProgramRun r = testkit::run_program(SCREENTOOL, {"png", in, out});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return out;
  }

  // The two programs' readers, learned from the chart in `ext`'s format.
  void learn(const std::string& ext) {
    if (readers_.count(ext)) return;
    const std::string chart = path("chart" + ext);
    write("chart" + ext, ext == ".adf" ? artworx(chart_cells())
                                       : artfmt::write_art(chart_cells(), *artfmt::format_of(chart),
                                                           {}, "19950704", "chart"));
    const Image mine(ours(chart)), other(theirs(chart));
    ASSERT_TRUE(mine.ok() && other.ok());
    const int width = std::min(mine.cell_w(), other.cell_w());
    readers_.emplace(ext, std::pair{Reader(mine, width), Reader(other, width)});
  }

  // Both drawings of `file` cell by cell; the cells that differ, named.
  std::string compare(const std::string& file, const std::string& chart_ext) {
    learn(chart_ext);
    if (!readers_.count(chart_ext)) return "no chart";
    const auto& [mine_reader, their_reader] = readers_.at(chart_ext);
    const Image mine(ours(file)), other(theirs(file));
    if (!mine.ok() || !other.ok()) return "no image";
    std::ostringstream diffs;
    int count = 0;
    for (int row = 1; row <= std::max(rows, other.cell_rows()); ++row) {
      for (int column = 1; column <= columns; ++column) {
        const std::set<int> a =
            row > rows ? std::set<int>{Reader::solid(0)} : mine_reader.read(mine, column, row);
        const std::set<int> b = their_reader.read(other, column, row);
        bool same = false;
        for (int x : a) same = same || b.count(x);
        if (!same && count++ < 10) diffs << " (" << column << "," << row << ")";
      }
    }
    return count == 0 ? "" : std::to_string(count) + " cells differ:" + diffs.str();
  }

  testkit::TempDir tmp_;
  fs::path ansilove_;
  std::map<std::string, std::pair<Reader, Reader>> readers_;
};

TEST_F(Ansilove, ShippedScreensReadTheSame) {
  std::vector<fs::path> sources;
  for (const auto& e : fs::recursive_directory_iterator(BBS_CONTENT_DIR "/screens"))
    if (e.path().extension() == ".screen") sources.push_back(e.path());
  sources.push_back(BBS_CONTENT_DIR "/intro/end_screen.screen");
  ASSERT_GE(sources.size(), 18u);
  int drawn = 0;
  for (const fs::path& source : sources) {
    for (const char* ext : {".ans", ".bin", ".xb"}) {
      SCOPED_TRACE(source.filename().string() + ext);
      const std::string art = path(source.stem().string() + ext);
      // A screen that .ANS cannot hold is refused (the round-trip test sees to that).
      if (testkit::run_program(SCREENTOOL, {"export", source.string(), art}).exit_code != 0) {
        EXPECT_EQ(std::string(ext), ".ans");
        continue;
      }
      EXPECT_EQ(compare(art, std::string(ext) == ".xb" ? ".xb" : ".bin"), "");
      ++drawn;
    }
  }
  EXPECT_GE(drawn, 2 * 18);
}

TEST_F(Ansilove, PeriodStyleFixturesReadTheSame) {
  const std::string full(80, '\xDB');
  std::string sauce_with_comments = artfmt::write_ans({}, {}, "19950704", "s");
  sauce_with_comments = sauce_with_comments.substr(sauce_with_comments.size() - 129);
  sauce_with_comments[1 + 104] = 2;
  sauce_with_comments.insert(1, "COMNT" + std::string(64, 'c') + std::string(64, 'd'));
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"moves_after_full_row.ans",
       "\x1B[1;33;44m" + full + "\x1B[5CX\x1B[0m\r\n" + full + "\x1B[2CY\r\n"},
      {"crlf_after_full_row.ans", "\x1B[31m" + full + "\r\nafter\r\n" + full + "\r\n\r\nend\r\n"},
      {"reverse.ans", "\x1B[1;31;44mN\x1B[7mR\x1B[27mN\x1B[0;32m\x1B[7mr\x1B[0m\r\n"},
      {"tab.ans", "\tnine\x1B[4C\ttwenty-five\r\n12345678\tT\r\n"},
      {"sauce_comments.ans", "\x1B[0;36mcommented" + sauce_with_comments},
      {"after_sub.ans", "\x1B[35mshown\x1A\x1B[2J\x1B[41mnot shown"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write(c.name, c.bytes);
    EXPECT_EQ(compare(path(c.name), ".bin"), "");
  }
}

// The readers of the formats screentool only imports: PCBoard's colour codes
// with the wrap after a full row, and an Artworx file (no bit 7, which the
// programs blink and Artworx art shows as a bright background).
TEST_F(Ansilove, ImportOnlyFormatsReadTheSame) {
  write("codes.pcb", "@X1FWhite on blue@X07 grey\r\n@X4Ered@X0A green\r\n@X3E" +
                         std::string(80, '=') + "@X07\r\nafter an empty row\r\n");
  EXPECT_EQ(compare(path("codes.pcb"), ".bin"), "");
  pc::TextScreen cells{};
  for (std::size_t i = 0; i < cells.size(); i += 2)
    cells[i] = static_cast<std::uint8_t>(i / 2 * 13),
    cells[i + 1] = static_cast<std::uint8_t>(i % 128);
  write("cells.adf", artworx(cells));
  EXPECT_EQ(compare(path("cells.adf"), ".adf"), "");
}

}  // namespace
