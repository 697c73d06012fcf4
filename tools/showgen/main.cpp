// Generator of the default show's artwork, run at build time:
//   showgen FONT.txt OUTDIR
// writes OUTDIR/picture.png (320 x 200, indexed, with the show's palette),
// OUTDIR/font.png and OUTDIR/glyphs.map (the 9 x 10 scroller font sheet and
// its glyph map).  The end screen is a source of its own, end_screen.screen.
//
// The picture is a night landscape for the board "Phosphor Dusk": a dithered
// sky, twinkling stars, a striped sun behind two mountain ranges, a floor
// grid running to the horizon and a chrome logo.  Colour ranges are laid out
// for the scroll text's colour commands:
//     1..48  sky            49..56  stars (cycle)     64..95  sun
//    96..99  far hills     100..104 scroller font    105..120 floor lines (cycle)
//   121..127 floor, grid, haze    128..159 logo chrome (cycle) 160..161 logo edge
//   168..183 near hills    185..188 subtitle         200..214 spare font colours
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "pc/input_file.h"
#include "platform/utf8.h"
#include "png_io.h"

namespace {

using Rgb = std::array<double, 3>;
constexpr int W = 320, H = 200;
constexpr int horizon = 127;  // last sky row

// Each channel holds a six-bit level, 0 to 63, which is widened by to_8bit only when an image is
// written. Entries that make_palette does not set stay black.
std::array<std::array<std::uint8_t, 3>, 256> pal{};

// Rounds and clamps each channel to 0..63, so colours can be computed freely in doubles before
// they are stored.
void set(int i, Rgb c) {
  for (int k = 0; k < 3; ++k)
    pal[i][k] = static_cast<std::uint8_t>(std::clamp(std::lround(c[k]), 0L, 63L));
}
Rgb mix(Rgb a, Rgb b, double t) {
  return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}
// Piecewise gradient through keys (t, colour).
Rgb ramp(const std::vector<std::pair<double, Rgb>>& keys, double t) {
  // Keys must be non-empty and ascend in t. A t before the first key or past the last takes that
  // end's colour.
  if (t <= keys.front().first) return keys.front().second;
  for (std::size_t i = 1; i < keys.size(); ++i) {
    if (t <= keys[i].first) {
      // t is known to lie above the previous key here, so the divisor cannot be zero.
      double u = (t - keys[i - 1].first) / (keys[i].first - keys[i - 1].first);
      return mix(keys[i - 1].second, keys[i].second, u);
    }
  }
  return keys.back().second;
}

// A xorshift generator. The state must start non-zero, since zero maps to itself and would repeat
// for ever.
struct Rng {
  std::uint32_t s;
  std::uint32_t next() {
    s ^= s << 13, s ^= s >> 17, s ^= s << 5;
    return s;
  }
  // Keeps the low 24 bits and divides by 2^24, so the result is at least 0 and always below 1.
  double unit() { return (next() & 0xFFFFFF) / double(0x1000000); }
};

void make_palette() {
  for (int i = 0; i < 48; ++i) {
    set(1 + i, ramp({{0, {2, 0, 10}},
                     {0.35, {12, 2, 28}},
                     {0.65, {36, 6, 40}},
                     {0.86, {56, 16, 36}},
                     {1, {63, 36, 26}}},
                    i / 47.0));
  }
  // One full cosine wave over eight entries: 49 is brightest, 53 darkest, and 56 leads back to 49,
  // so the cycle turns without a jump.
  for (int i = 0; i < 8; ++i) {
    double b = 0.5 + 0.5 * std::cos(i * 2 * M_PI / 8);
    set(49 + i, mix({12, 8, 26}, {63, 63, 63}, b));
  }
  for (int i = 0; i < 32; ++i) {
    set(64 + i, ramp({{0, {63, 62, 26}}, {0.45, {63, 42, 18}}, {1, {63, 12, 46}}}, i / 31.0));
  }
  set(96, {8, 1, 20}), set(97, {12, 3, 26}), set(98, {17, 5, 32}), set(99, {26, 9, 40});
  set(100, {3, 0, 10}), set(101, {63, 63, 63}), set(102, {40, 60, 63}), set(103, {14, 38, 63}),
      set(104, {24, 4, 38});
  set(105, {63, 26, 58}), set(106, {44, 12, 50});
  // Only 105 and 106 of the cycling range are bright; the rest match 121, the still floor colour,
  // so moving cross lines appear on an even ground.
  for (int i = 107; i <= 121; ++i) set(i, {7, 0, 18});
  set(122, {50, 14, 54});
  for (int i = 0; i < 5; ++i) set(123 + i, mix({46, 12, 44}, {9, 1, 20}, i / 4.0));
  for (int i = 0; i < 32; ++i) {
    set(128 + i, ramp({{0, {58, 63, 63}},
                       {0.44, {14, 34, 60}},
                       {0.5, {8, 4, 28}},
                       {0.56, {44, 8, 38}},
                       {0.8, {63, 34, 46}},
                       {1, {63, 58, 50}}},
                      i / 31.0));
  }
  set(160, {2, 0, 8}), set(161, {16, 2, 30});
  for (int i = 0; i < 16; ++i)
    set(168 + i, ramp({{0, {48, 14, 52}}, {0.15, {22, 4, 34}}, {1, {4, 0, 12}}}, i / 15.0));
  set(185, {63, 63, 63}), set(186, {63, 44, 60}), set(187, {50, 20, 56}), set(188, {10, 0, 22});
  // Spare font colour sets for the scroll text's colour copies: gold, green, rose.
  const Rgb sets[3][5] = {{{6, 2, 0}, {63, 63, 42}, {63, 52, 12}, {58, 30, 0}, {30, 8, 0}},
                          {{0, 6, 3}, {52, 63, 52}, {20, 63, 32}, {0, 44, 22}, {0, 16, 8}},
                          {{8, 0, 5}, {63, 52, 60}, {63, 26, 50}, {50, 0, 32}, {20, 0, 16}}};
  // Each set keeps the order of 100..104: background, three inks from top to bottom, shadow.
  // Green's top ink (s = 1, k = 1) is therefore 206, matching 101.
  for (int s = 0; s < 3; ++s) {
    for (int k = 0; k < 5; ++k) set(200 + 5 * s + k, sets[s][k]);
  }
}

// --- fonts ---
using Bitmap = std::vector<std::string>;

// Each header opens an empty glyph and the rows after it are appended to that glyph, so a repeated
// name discards the earlier rows. An unreadable file or a malformed row ends the program with
// status 2.
std::map<std::string, Bitmap> read_font(const std::filesystem::path& path) {
  std::string text, why;
  if (!pc::read_input_file(path, 1 * pc::mib, text, &why)) {
    std::cerr << platform::utf8_of(path) << ": " << why << "\n";
    std::exit(2);
  }
  std::istringstream in(text);
  std::map<std::string, Bitmap> glyphs;
  std::string line, name;
  int line_no = 0;
  while (std::getline(in, line)) {
    ++line_no;
    // Only "#" followed by a space marks a comment, so a row such as "##...." is kept, but an
    // empty cell after a leading "#" must not be written as a space.
    if (line.empty() || line.rfind("# ", 0) == 0) continue;  // rows may start with "#"
    if (line.rfind("glyph ", 0) == 0) {
      name = line.substr(6);
      // Glyphs are looked up by one-character strings, so the spelled-out name has to become the
      // blank itself.
      if (name == "space") name = " ";
      glyphs[name] = {};
      continue;
    }
    if (name.empty() || line.size() != 6 || glyphs[name].size() >= 7) {
      std::cerr << platform::utf8_of(path) << ":" << line_no
                << ": expected 7 rows of 6 cells after 'glyph NAME'\n";
      std::exit(2);
    }
    glyphs[name].push_back(line);
  }
  return glyphs;
}

// Logo letters, 5 x 7.
const std::map<char, Bitmap> logo_font = {
    {'P', {"####.", "##.##", "##.##", "####.", "##...", "##...", "##..."}},
    {'H', {"##.##", "##.##", "##.##", "#####", "##.##", "##.##", "##.##"}},
    {'O', {".###.", "##.##", "##.##", "##.##", "##.##", "##.##", ".###."}},
    {'S', {".####", "##...", "##...", ".###.", "...##", "...##", "####."}},
    {'R', {"####.", "##.##", "##.##", "####.", "##.#.", "##.##", "##.##"}},
    {'D', {"####.", "##.##", "##.##", "##.##", "##.##", "##.##", "####."}},
    {'U', {"##.##", "##.##", "##.##", "##.##", "##.##", "##.##", ".###."}},
    {'K', {"##.##", "##.##", "####.", "###..", "####.", "##.##", "##.##"}},
};
// Every character except the space needs an entry in logo_font, because draw_logo fetches letters
// with at(), which throws when one is absent.
const std::string board_name = "PHOSPHOR DUSK";

// --- the picture ---
std::vector<std::uint8_t> px(W* H, 0);
// Does no bounds check; a caller whose coordinates may leave the picture has to ask inside()
// first.
std::uint8_t& at(int x, int y) {
  return px[static_cast<std::size_t>(y) * W + x];
}
bool inside(int x, int y) {
  return x >= 0 && x < W && y >= 0 && y < H;
}

const int bayer4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
// Gives a threshold between 0 and 1 to add before truncating to an integer. A value of 3.25 then
// becomes 4 on the four pixels in sixteen whose matrix entry is 12 or more, and 3 on the others.
double dither(int x, int y) {
  return (bayer4[y & 3][x & 3] + 0.5) / 16.0;
}

// The disc would reach row 156, but drawing stops at the horizon, so only rows 52 to 127 show.
constexpr int sun_x = 160, sun_y = 104, sun_r = 52;

// Midpoint-displacement ridge, one height per column.
std::vector<double> ridge(Rng& rng, double rough) {
  // 513 points are 2^9 intervals plus an end, so halving the step from 256 to 1 fills every column
  // between the two ends.
  std::vector<double> h(513, 0);
  h[0] = rng.unit(), h[512] = rng.unit();
  for (int step = 256; step >= 1; step /= 2) {
    // The random offset shrinks with the step: the first midpoint may move by up to half of rough,
    // the last ones by 1/256 of that. Heights can therefore leave 0..1.
    double amp = rough * step / 256.0;
    for (int i = step; i < 512; i += 2 * step)
      h[i] = (h[i - step] + h[i + step]) / 2 + (rng.unit() - 0.5) * amp;
  }
  return h;
}

void draw_sky(Rng& rng) {
  for (int y = 0; y <= horizon; ++y) {
    for (int x = 0; x < W; ++x) {
      double t = y / double(horizon) * 47;
      // Distance outside the sun's edge, with rows stretched by 1.15 so the glow is slightly
      // flattened. The boost falls off as a square: at d = 13 it adds 7 * 0.25 = 1.75 palette
      // steps.
      double d = std::hypot(x - sun_x, (y - sun_y) * 1.15) - sun_r;
      if (d > 0 && d < 26) t += 7 * (1 - d / 26) * (1 - d / 26);  // the sun's glow
      int i = static_cast<int>(t + dither(x, y));
      at(x, y) = static_cast<std::uint8_t>(1 + std::clamp(i, 0, 47));
    }
  }
  for (int n = 0; n < 110; ++n) {
    int x = static_cast<int>(rng.next() % W), y = static_cast<int>(rng.next() % 96);
    // Stars on or close to the sun are dropped, not placed again, so fewer than 110 may appear.
    if (std::hypot(x - sun_x, y - sun_y) < sun_r + 14) continue;
    // A random start within the cycle makes the stars twinkle out of step with each other.
    std::uint8_t c = static_cast<std::uint8_t>(49 + rng.next() % 8);
    at(x, y) = c;
    if (n % 9 == 0) {  // a few larger stars
      for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        // The arms run two steps ahead of the centre and wrap within 49..56: a centre of 55 gives
        // arms of 49.
        if (inside(x + dx, y + dy))
          at(x + dx, y + dy) = static_cast<std::uint8_t>(49 + (c - 49 + 2) % 8);
      }
    }
  }
}

void draw_sun() {
  // Gaps of the stripes: first row, height.
  const int gaps[][2] = {{82, 1},  {88, 2},  {95, 2},  {101, 3},
                         {107, 3}, {113, 4}, {119, 4}, {125, 3}};
  for (int y = sun_y - sun_r; y <= horizon; ++y) {
    // Gap rows are left unpainted, so the sky drawn earlier shows through. The entry {95, 2}
    // leaves out rows 95 and 96.
    bool gap = false;
    for (auto& g : gaps) gap |= y >= g[0] && y < g[0] + g[1];
    if (gap) continue;
    for (int x = sun_x - sun_r; x <= sun_x + sun_r; ++x) {
      double d = std::hypot(x - sun_x, y - sun_y);
      if (d > sun_r) continue;
      // The gradient is spread from the sun's top to the horizon, not to the disc's hidden bottom,
      // so all 32 colours fall in the visible part.
      double t = (y - (sun_y - sun_r)) / double(horizon - (sun_y - sun_r)) * 31;
      at(x, y) =
          static_cast<std::uint8_t>(64 + std::clamp(static_cast<int>(t + dither(x, y)), 0, 31));
    }
  }
}

void draw_hills(Rng& rng) {
  // The far range: a few peaks with rough flanks, behind the sun's foot.
  struct Peak {
    double x, height, slope;
  };
  const Peak peaks[] = {{62, 15, 0.45},  {112, 25, 0.62}, {150, 14, 0.5},
                        {188, 21, 0.55}, {226, 29, 0.7},  {272, 16, 0.42}};
  std::vector<double> rough = ridge(rng, 0.35);
  for (int x = 0; x < W; ++x) {
    double h = 4;
    for (const Peak& p : peaks) h = std::max(h, p.height - std::abs(x - p.x) * p.slope);
    // Roughness fades where the range is lower than 12 rows, which keeps the low ground between
    // peaks smooth. The index stretches 320 columns over the ridge's 512 intervals.
    h += rough[x * 512 / W] * 8 * std::min(1.0, h / 12);
    int top_far = horizon - static_cast<int>(h);
    for (int y = std::max(0, top_far); y <= horizon; ++y) {
      int depth = y - top_far;
      double t = depth / 14.0 + dither(x, y) * 0.5;
      // The top row is a light rim. Below it the dither blends 98 into 97 and 97 into 96, until
      // from depth 13 on every pixel is 96.
      at(x, y) = static_cast<std::uint8_t>(depth == 0 ? 99 : t < 0.35 ? 98 : t < 0.9 ? 97 : 96);
    }
  }
  std::vector<double> near = ridge(rng, 1.4);
  for (int x = 0; x < W; ++x) {
    double edge = std::abs(x - 160) / 160.0;
    double nx = near[x * 512 / W];
    int top_near =
        horizon - static_cast<int>(std::pow(edge, 1.6) * 46 * (0.75 + 0.5 * nx) + 2 * nx);
    for (int y = std::max(0, top_near); y <= horizon; ++y) {
      double t = (y - top_near) / double(std::max(1, horizon - top_near + 1));
      // The top row takes the bright rim 168; the body starts two steps further on and darkens
      // towards the horizon.
      int shade = (y - top_near) < 1 ? 0 : 2 + static_cast<int>(t * 13 + dither(x, y));
      at(x, y) = static_cast<std::uint8_t>(168 + std::clamp(shade, 0, 15));
    }
  }
}

// The floor: a haze at the horizon, then a grid whose cross lines take the
// colours 105..120 by depth, so that turning that range moves them toward
// the viewer.  Cross lines start where they are at least two rows apart.
void draw_floor() {
  constexpr int haze_rows = 12, static_rows = 17;
  for (int y = horizon + 1; y < H; ++y) {
    int dy = y - horizon;
    for (int x = 0; x < W; ++x) {
      std::uint8_t c;
      if (dy <= haze_rows) {
        double t = (dy - 1) / double(haze_rows - 1) * 4;
        c = static_cast<std::uint8_t>(123 + std::clamp(static_cast<int>(t + dither(x, y)), 0, 4));
      } else {
        if (dy <= static_rows) {
          c = 121;
        } else {
          // Perspective: depth is inverse to the rows below the horizon, and its fraction picks
          // the cycle colour. At dy = 50, z is exactly 3, which gives 105, a lit line; at dy = 60,
          // z = 2.5 gives the dark 113.
          double z = 150.0 / dy;
          double p = z - std::floor(z);
          c = static_cast<std::uint8_t>(105 + static_cast<int>(p * 16) % 16);
        }
        double g = 0.42 * dy;  // column spacing of the grid at this depth
        // The half shift puts column 160 midway between two grid lines, with the nearest at g / 2
        // to each side.
        double u = (x - 160) / g + 0.5;
        double dist = std::abs(u - std::round(u)) * g;
        // Lines widen towards the viewer. They replace the cross-line colour with one outside
        // 105..120, so they stand still while that range turns.
        if (dist < 0.45 + dy / 70.0) c = dy < 22 ? 125 : 122;  // far lines fade into the haze
      }
      at(x, y) = c;
    }
  }
}

// Draws a 6 x 7 font glyph with ink colours by row and a shadow colour.
void draw_small(const Bitmap& g, int x0, int y0, const int ink[3], int shadow,
                std::vector<std::uint8_t>& target, int width) {
  // Clips to the target, whose height follows from its size and width, so glyphs may overlap the
  // border.
  auto put = [&](int x, int y, int c) {
    if (x >= 0 && x < width && y >= 0 && y < static_cast<int>(target.size()) / width) {
      target[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(c);
    }
  };
  // The whole shadow goes down first, one pixel right and down, so it cannot cover the glyph's own
  // ink.
  for (int r = 0; r < 7; ++r) {
    for (int c = 0; c < 6; ++c) {
      if (g[r][c] == '#') put(x0 + c + 1, y0 + r + 1, shadow);
    }
  }
  for (int r = 0; r < 7; ++r) {
    for (int c = 0; c < 6; ++c) {
      if (g[r][c] == '#') put(x0 + c, y0 + r, ink[r < 2 ? 0 : r < 5 ? 1 : 2]);
    }
  }
}

void draw_logo(const std::map<std::string, Bitmap>& font) {
  constexpr int scale = 3, letter_w = 5 * scale, gap = 3, space = 12, top = 9, height = 7 * scale;
  int total = 0;
  for (char ch : board_name) total += ch == ' ' ? space : letter_w + gap;
  total -= gap;
  // The board name measures 225 pixels without the slant. The slant moves the top row 6 pixels
  // right, and taking off half of that centres the logo again: x0 is 44.
  int x0 = (W - total) / 2 - 3;
  std::vector<std::uint8_t> ink(W * H, 0);  // 0 none, else chrome colour
  int x = x0;
  for (char ch : board_name) {
    if (ch == ' ') {
      x += space;
      continue;
    }
    const Bitmap& g = logo_font.at(ch);
    for (int r = 0; r < height; ++r) {
      int shear = (height - 1 - r) / 3;  // italic
      for (int c = 0; c < letter_w; ++c) {
        if (g[r / scale][c / scale] != '#') continue;
        int px_x = x + c + shear, px_y = top + r;
        // Written without a bounds check, so a changed board name must still fit the width, slant
        // included. Colours run from 128 in the top row to 159 in the bottom one.
        ink[static_cast<std::size_t>(px_y) * W + px_x] =
            static_cast<std::uint8_t>(128 + r * 31 / (height - 1));
      }
    }
    x += letter_w + gap;
  }
  auto ink_at = [&](int xx, int yy) {
    return inside(xx, yy) ? ink[static_cast<std::size_t>(yy) * W + xx] : 0;
  };
  // Each layer is finished for the whole name before the next begins; otherwise one letter's
  // shadow or edge would cover its neighbour's chrome. Row 60 is well below the lowest shadow, row
  // 32.
  for (int yy = 0; yy < 60; ++yy) {  // shadow, then edge, then chrome
    for (int xx = 0; xx < W; ++xx) {
      if (ink_at(xx - 3, yy - 3)) at(xx, yy) = 161;
    }
  }
  for (int yy = 0; yy < 60; ++yy) {
    for (int xx = 0; xx < W; ++xx) {
      bool edge = false;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) edge |= ink_at(xx + dx, yy + dy) != 0;
      }
      if (edge) at(xx, yy) = 160;
    }
  }
  for (int yy = 0; yy < 60; ++yy) {
    for (int xx = 0; xx < W; ++xx) {
      if (int c = ink_at(xx, yy)) at(xx, yy) = static_cast<std::uint8_t>(c);
    }
  }
  // Subtitle in the scroller's letter forms.
  const std::string sub = "BBS * +1 555 0199 * 24 HOURS";
  const int sub_ink[3] = {185, 186, 187};
  int sx = (W - static_cast<int>(sub.size()) * 8) / 2, sy = top + height + 7;
  for (char ch : sub) {
    auto it = font.find(std::string(1, ch));
    // A character without a glyph is passed over but keeps its 8-pixel cell, unlike in write_font,
    // where it is fatal.
    if (it != font.end()) draw_small(it->second, sx, sy, sub_ink, 188, px, W);
    sx += 8;
  }
}

// --- the font sheet ---
void write_font(const std::map<std::string, Bitmap>& font, const std::filesystem::path& dir) {
  const std::string row0 = " 0123456789.,!?:;'\"-+()/*=@&%";
  const std::string row1 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  introkit::IndexedImage sheet;
  sheet.width = W, sheet.height = H;
  sheet.pixels.assign(W * H, 100);
  const int ink[3] = {101, 102, 103};
  auto place = [&](const std::string& chars, int y) {
    for (std::size_t i = 0; i < chars.size(); ++i) {
      auto it = font.find(std::string(1, chars[i]));
      if (it == font.end()) {
        std::cerr << "font: no glyph for '" << chars[i] << "'\n";
        std::exit(2);
      }
      // Within the 9 x 10 cell the glyph starts at (1, 1) and its shadow ends at column 7, row 8,
      // leaving a blank border. "C", third in its row, lands at x = 19, y = 11.
      draw_small(it->second, static_cast<int>(i) * 9 + 1, y + 1, ink, 104, sheet.pixels, W);
    }
  };
  place(row0, 0);
  place(row1, 10);
  for (auto& c : pal)
    sheet.palette.push_back(
        {introkit::to_8bit(c[0]), introkit::to_8bit(c[1]), introkit::to_8bit(c[2])});
  std::string error;
  if (!introkit::write_indexed_png(dir / "font.png", sheet, &error)) {
    std::cerr << error << "\n";
    std::exit(2);
  }
  // The strips must list the same characters, in the same order and at the same rows (0 and 10),
  // as the place() calls above.
  std::ofstream map(dir / "glyphs.map");
  map << "# Glyph map of font.png: glyphs 9 x 10, strips left to right.\n"
      << "size 9 10\n"
      << "strip 0 0 \"";
  // The strip text is quoted, so a quote or backslash needs a backslash before it. The second row
  // holds capitals only and is written as it is.
  for (char ch : row0) map << (ch == '"' || ch == '\\' ? "\\" : "") << ch;
  map << "\"\nstrip 0 10 \"" << row1 << "\"\nlower-case-as-capitals\n";
}

}  // namespace

int main(int argc, char** argv) {
  platform::Utf8Arguments utf8_args(argc, argv);
  argc = utf8_args.argc(), argv = utf8_args.argv();
  if (argc != 3) {
    std::cerr << "usage: showgen FONT.txt OUTDIR\n";
    return 2;
  }
  std::filesystem::path dir = platform::path_of(argv[2]);
  std::filesystem::create_directories(dir);
  auto font = read_font(platform::path_of(argv[1]));
  // Drawing stores only colour indices, but both images copy pal, so this has to run before either
  // is written.
  make_palette();
  // The fixed seed gives the same stars and hills on every run.
  Rng rng{0x5EED1994u};
  // The layers are painted back to front, each over the last, so their order matters. Sky and
  // hills also share one random sequence: an extra draw in the sky changes the ridges.
  draw_sky(rng);
  draw_sun();
  draw_hills(rng);
  draw_floor();
  draw_logo(font);
  introkit::IndexedImage pic;
  pic.width = W, pic.height = H, pic.pixels = px;
  for (auto& c : pal)
    pic.palette.push_back(
        {introkit::to_8bit(c[0]), introkit::to_8bit(c[1]), introkit::to_8bit(c[2])});
  std::string error;
  if (!introkit::write_indexed_png(dir / "picture.png", pic, &error)) {
    std::cerr << error << "\n";
    return 2;
  }
  write_font(font, dir);
  return 0;
}
