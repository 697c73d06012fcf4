// Mode 13h as images: what is sent for a frame, decoded as a terminal
// would, is the renderer's picture.
#include "hosts/terminal/pixel_image.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "hosts/headless.h"
#include "pc/machine.h"
#include "pc/renderer.h"

namespace hosts::terminal {
namespace {

// A mode 13h screen whose dots and DAC entries all differ from their
// neighbours', with a split that shows the start of memory below it.
struct Screen {
  // Declared before m, which is built from it: members are initialised in declaration order and
  // destroyed in reverse.
  HeadlessHost host;
  pc::Machine m{host, pc::ClockKind::virtual_time};
  Screen() {
    m.bios_set_mode(0x13);
    std::vector<std::uint8_t> dac(768);
    // 256 entries of three channels, each 0..63. Entry 0 comes out as 0, 37, 10 and entry 1 as 48,
    // 21, 58.
    for (int i = 0; i < 768; ++i)
      dac[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((i * 37 + i / 3) % 64);
    m.bios_set_dac_block(0, 256, dac.data());
    // The index rises by one every three columns and by one each row. The last dot would be 106 +
    // 199 = 305, which the byte cast wraps to 49.
    for (int i = 0; i < 64000; ++i)
      m.vga().a000()[static_cast<std::uint16_t>(i)] =
          static_cast<std::uint8_t>((i % 320) / 3 + i / 320);
  }
  // Renders the palette indices from the machine's state at the time of the call, so a test paints
  // first and calls this afterwards.
  std::vector<std::uint8_t> dots() const {
    std::vector<std::uint8_t> d;
    pc::render_indices(pc::frame_inputs(m.vga(), 0), d);
    return d;
  }
};

// Gathers six bits per digit and emits a byte whenever eight are there. For "TWFu", T and W give
// 19 << 6 | 22 = 1238 with 12 bits held, and 1238 >> 4 is 77, 'M'. Used bits stay in v: the byte
// cast hides them and later shifts push them off the top.
std::vector<std::uint8_t> unbase64(const std::string& s) {
  std::vector<std::uint8_t> out;
  std::uint32_t v = 0;
  int bits = 0;
  for (char c : s) {
    const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const char* at = std::strchr(digits, c);
    // strchr also finds the string's terminator, so a zero byte needs its own test or it would
    // count as digit 64.
    if (c == '=' || !at || !c) continue;
    v = v << 6 | static_cast<std::uint32_t>(at - digits);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>(v >> bits));
    }
  }
  return out;
}

// Big-endian, as PNG stores its numbers. The caller makes sure that four bytes are there. The
// first byte is widened to unsigned because shifting it by 24 could overflow an int.
std::uint32_t be32(const std::vector<std::uint8_t>& v, std::size_t at) {
  return static_cast<std::uint32_t>(v[at]) << 24 | v[at + 1] << 16 | v[at + 2] << 8 | v[at + 3];
}

// A PNG as an image viewer reads it: 8-bit palette indices or RGB, rows
// without a filter (what the encoder writes), every chunk's CRC checked.
struct Png {
  int width = 0, height = 0, colour_type = 0;
  std::vector<std::uint32_t> palette;
  std::vector<std::uint8_t> rows;  // inflated, a filter byte before each row
  std::size_t idat_bytes = 0;
  // Each row takes width + 1 bytes, the first being its filter: with width 320, row 2's dots start
  // at 2 * 321 + 1 = 643. An index beyond the palette gives a value with the top byte set, which
  // no 24-bit entry can equal, so it shows up as a wrong dot.
  std::uint32_t at(int x, int y) const {
    const std::uint8_t* row = &rows[static_cast<std::size_t>(y) * (width + 1) + 1];
    return row[x] < palette.size() ? palette[row[x]] : 0xff000000;
  }
};

// Walks the chunks in order, then inflates the joined image data. Failures are recorded and
// decoding goes on, since gtest's ASSERT macros cannot be used in a function that returns a value.
Png decode_png(const std::vector<std::uint8_t>& b) {
  Png p;
  static constexpr std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  EXPECT_TRUE(b.size() >= 8 && std::equal(signature, signature + 8, b.begin()));
  std::vector<std::uint8_t> idat;
  std::vector<std::string> order;
  // A chunk is length, type, data and CRC: 12 bytes besides its data, so an empty chunk must still
  // fit.
  for (std::size_t at = 8; at + 12 <= b.size();) {
    const std::uint32_t length = be32(b, at);
    const std::string type(b.begin() + static_cast<std::ptrdiff_t>(at + 4),
                           b.begin() + static_cast<std::ptrdiff_t>(at + 8));
    // The length comes from the data itself, so it is checked before the CRC and the contents are
    // read through it.
    if (at + 12 + length > b.size()) {
      ADD_FAILURE() << type << " runs past the end";
      break;
    }
    // The CRC covers the type and the data but not the length field, hence the start at + 4 and
    // the four extra bytes.
    EXPECT_EQ(be32(b, at + 8 + length), crc32(0, &b[at + 4], length + 4)) << type;
    const std::uint8_t* d = &b[at + 8];
    order.push_back(type);
    if (type == "IHDR") {
      p.width = static_cast<int>(be32(b, at + 8));
      p.height = static_cast<int>(be32(b, at + 12));
      EXPECT_EQ(d[8], 8) << "bit depth";
      p.colour_type = d[9];
      EXPECT_EQ(p.colour_type, 3) << "palette indices";
      EXPECT_EQ(d[12], 0) << "not interlaced";
    } else if (type == "PLTE") {
      EXPECT_EQ(length % 3, 0u);
      for (std::uint32_t i = 0; i + 2 < length; i += 3)
        p.palette.push_back(static_cast<std::uint32_t>(d[i]) << 16 | d[i + 1] << 8 | d[i + 2]);
    } else if (type == "IDAT") {
      // The IDAT chunks are pieces of one zlib stream, cut anywhere, so they can only be inflated
      // once joined.
      idat.insert(idat.end(), d, d + length);
    }
    at += 12 + length;
  }
  EXPECT_EQ(order.front(), "IHDR");
  EXPECT_EQ(order.back(), "IEND");
  p.idat_bytes = idat.size();
  // The header fixes the exact inflated size, 321 * 200 = 64200 bytes for a full screen. A longer
  // stream makes uncompress fail, and a shorter one shows in the size it writes back.
  p.rows.resize(static_cast<std::size_t>(p.width + 1) * static_cast<std::size_t>(p.height));
  uLongf size = static_cast<uLongf>(p.rows.size());
  EXPECT_EQ(uncompress(p.rows.data(), &size, idat.data(), static_cast<uLong>(idat.size())), Z_OK);
  EXPECT_EQ(size, p.rows.size());
  for (int y = 0; y < p.height; ++y)
    EXPECT_EQ(p.rows[static_cast<std::size_t>(y) * (p.width + 1)], 0) << "row " << y << "'s filter";
  return p;
}

TEST(KittyImage, AFrameDecodesToTheRenderersPicture) {
  Screen s;
  // Its top quarter in dots of no pattern, which deflate cannot shrink:
  // several chunks.
  std::uint32_t seed = 1;
  // 50 of the 200 rows. At 8 bits a dot these 16000 bytes become over 21000 base64 digits, more
  // than five payloads of 4096. The dots come from bits 16 to 23, as the low bits of such a
  // generator repeat quickly.
  for (int i = 0; i < 320 * 50; ++i) {
    seed = seed * 1103515245 + 12345;
    s.m.vga().a000()[static_cast<std::uint16_t>(i)] = static_cast<std::uint8_t>(seed >> 16);
  }
  const std::vector<std::uint8_t> dots = s.dots();
  // An encoder that sent a frame before sends the next one whole too.
  KittyEncoder kitty;
  std::string out;
  // The first frame comes from a fresh Screen without the noise, so the two differ in their top
  // rows. Its output is thrown away and only the second is decoded.
  kitty.encode(Screen().dots(), pc::dac_colours(s.m.vga().dac()), 7, {40, 15, 0, 0}, out);
  out.clear();
  kitty.encode(dots, pc::dac_colours(s.m.vga().dac()), 7, {40, 15, 6, 3}, out);
  // Chunks of ESC _ G keys ; payload ESC \, the keys in the first, m=1 on
  // all but the last.
  std::map<std::string, std::string> keys;
  std::string payload;
  std::size_t at = 0, chunks = 0;
  bool more = true;
  while (at < out.size()) {
    // Each chunk has to begin exactly where the one before ended, so stray bytes between chunks
    // fail here.
    ASSERT_EQ(out.compare(at, 3, "\x1b_G"), 0) << "at " << at;
    const std::size_t end = out.find("\x1b\\", at);
    ASSERT_NE(end, std::string::npos);
    const std::string body = out.substr(at + 3, end - at - 3);
    const std::size_t semi = body.find(';');
    ASSERT_NE(semi, std::string::npos);
    std::map<std::string, std::string> these;
    // Splits "a=T,f=100" into its pairs. The last pair has no comma after it, so min() ends it at
    // the semicolon and k then steps past semi.
    for (std::size_t k = 0; k < semi;) {
      const std::size_t comma = std::min(body.find(',', k), semi);
      const std::string kv = body.substr(k, comma - k);
      these[kv.substr(0, kv.find('='))] = kv.substr(kv.find('=') + 1);
      k = comma + 1;
    }
    if (chunks++ == 0)
      keys = these;
    else
      EXPECT_EQ(these.size(), 1u) << "only m= after the first chunk";
    ASSERT_TRUE(more) << "a chunk after the last";
    // Read after the size check above, because operator[] adds the key when it is absent. A chunk
    // without m counts as the last.
    more = these["m"] == "1";
    EXPECT_LE(body.size() - semi - 1, 4096u);
    payload += body.substr(semi + 1);
    at = end + 2;
  }
  EXPECT_FALSE(more) << "the last chunk has m=0";
  EXPECT_GT(chunks, 1u);
  EXPECT_EQ(keys["a"], "T");
  EXPECT_EQ(keys["f"], "100") << "a PNG";
  EXPECT_EQ(keys["i"], "7");
  EXPECT_EQ(keys["c"], "40");
  EXPECT_EQ(keys["r"], "15");
  EXPECT_EQ(keys["X"], "6");
  EXPECT_EQ(keys["Y"], "3");
  const Png png = decode_png(unbase64(payload));
  ASSERT_EQ(png.width, 320);
  ASSERT_EQ(png.height, 200);
  // The limit is 32100 bytes. The noise needs about 16000 of them, which leaves roughly as much
  // for the other 48000 dots.
  EXPECT_LT(png.idat_bytes, 321u * 200 / 2) << "the picture's plain areas shrink";
  const pc::Frame f = pc::render(s.m.vga(), 0);
  int wrong = 0;
  // The renderer draws each dot as 2 x 2 pixels of a 640 x 400 frame, so dot (319, 199) is
  // compared at (638, 398).
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) wrong += png.at(x, y) != f.at(2 * x, 2 * y);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(kitty_delete(7), "\x1b_Ga=d,d=I,q=2,i=7\x1b\\");
}

// Kitty scales the image: the largest exactly 4:3 area, placed so that it
// ends at its last cell's far edges (kitty draws from the offset in the
// first cell to the end of the last).
TEST(KittyImage, ThePictureIsTheLargest4By3AreaAndKeepsItsSize) {
  struct Case {
    int area_w, area_h, cell_w, cell_h;
    PictureSize size;
  };
  // The size is the largest whole number of 4 x 3 units that fits: 1000 x 703 holds min(250, 234)
  // = 234 units, 936 x 702. An area too small for one unit still gets 4 x 3, hence the max() in
  // the bounds below.
  const Case cases[] = {
      {1000, 703, 10, 19, {936, 702}},  // 100 x 38 cells (37 for the picture)
      {800, 480, 10, 20, {640, 480}},
      {1200, 500, 12, 25, {664, 498}},
      {3, 3, 1, 1, {4, 3}},
  };
  for (const Case& c : cases) {
    const PictureSize size = fit_scaled_picture(c.area_w, c.area_h);
    EXPECT_EQ(size.width, c.size.width) << c.area_w << "x" << c.area_h;
    EXPECT_EQ(size.height, c.size.height) << c.area_w << "x" << c.area_h;
    EXPECT_EQ(size.width * 3, size.height * 4);
    EXPECT_LE(size.width, std::max(4, c.area_w));
    EXPECT_LE(size.height, std::max(3, c.area_h));
    const KittyPlacement k = kitty_placement(size, c.cell_w, c.cell_h);
    // The offset is what the cells have beyond the picture: 936 pixels in cells of 10 take 94
    // columns with offset 4. An offset below one cell means no column or row is wasted.
    EXPECT_EQ(k.columns * c.cell_w - k.x_offset_px, size.width);
    EXPECT_EQ(k.rows * c.cell_h - k.y_offset_px, size.height);
    EXPECT_LT(k.x_offset_px, c.cell_w);
    EXPECT_LT(k.y_offset_px, c.cell_h);
  }
}

// A terminal's view of a sixel image: colour registers and dots.
struct SixelPicture {
  int width = 0, height = 0;
  std::map<int, std::uint32_t> registers;  // as percentages turned back to 0..255
  std::vector<int> dots;                   // register, -1 where none was drawn
};

// Plays the stream as a terminal does, with a current column, band and colour. Dots that are never
// drawn stay -1, which matches no register.
SixelPicture decode_sixel(const std::string& s) {
  SixelPicture p;
  EXPECT_EQ(s.compare(0, 9, "\x1bP0;1;0q\""), 0);
  std::size_t i = 9;
  // Gives 0 and does not move when no digit is there; the callers step over the separators
  // themselves.
  auto number = [&] {
    int v = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
      v = v * 10 + (s[i++] - '0');
    return v;
  };
  // Four numbers follow the quote: two for the pixel aspect, read only to get past them, then the
  // width and height.
  number();
  ++i;
  number();
  ++i;
  p.width = number();
  ++i;
  p.height = number();
  p.dots.assign(static_cast<std::size_t>(p.width * p.height), -1);
  int x = 0, band = 0, colour = 0;
  while (i < s.size() && s[i] != '\x1b') {
    const char c = s[i];
    // "#5" selects register 5, while "#5;2;r;g;b" also defines it, in percent. Either way i is
    // already at the next command afterwards.
    if (c == '#') {
      ++i;
      colour = number();
      if (s[i] == ';') {
        ++i;
        EXPECT_EQ(number(), 2);
        std::uint32_t rgb = 0;
        for (int k = 0; k < 3; ++k) {
          ++i;
          // Rounded to the nearest: 50 percent gives (12750 + 50) / 100 = 128.
          rgb = rgb << 8 | static_cast<std::uint32_t>((number() * 255 + 50) / 100);
        }
        p.registers[colour] = rgb;
      }
      continue;
    }
    int repeat = 1;
    if (c == '!') {
      ++i;
      repeat = number();
    }
    const char d = s[i++];
    // '$' goes back to the left edge of the same band, so that another colour can be laid over it;
    // '-' moves on to the next six rows.
    if (d == '$') {
      x = 0;
    } else if (d == '-') {
      x = 0;
      band += 6;
    } else {
      EXPECT_TRUE(d >= '?' && d <= '~') << int(d);
      // The lowest bit is the top row: '@' sets only that one and '~' all six. The last band may
      // have fewer than six rows, so a set bit below the picture is a failure and is not stored.
      for (int r = 0; r < repeat; ++r, ++x)
        for (int b = 0; b < 6; ++b)
          if ((d - '?') >> b & 1) {
            EXPECT_LT(band + b, p.height);
            EXPECT_LT(x, p.width);
            if (band + b < p.height && x < p.width)
              p.dots[static_cast<std::size_t>((band + b) * p.width + x)] = colour;
          }
    }
  }
  EXPECT_EQ(s.substr(i), "\x1b\\");
  return p;
}

TEST(SixelImage, PicturesAndTheirBandsDecodeToTheScaledPicture) {
  // One encoder for every case: what one image leaves in it must not show
  // in the next.
  SixelEncoder sixel;
  const std::vector<std::pair<const char*, std::function<void(Screen&)>>> pictures = {
      {"neighbours differ, a split", [](Screen& s) { s.m.vga().set_crtc(0x18, 150); }},
      {"one colour",
       [](Screen& s) {
         for (int i = 0; i < 64000; ++i) s.m.vga().a000()[static_cast<std::uint16_t>(i)] = 200;
       }},
      {"every colour, in columns and rows",
       [](Screen& s) {
         // Columns 0 to 255 show their own number as the index, and the 64 columns to the right
         // show the row number.
         for (int i = 0; i < 64000; ++i)
           s.m.vga().a000()[static_cast<std::uint16_t>(i)] =
               static_cast<std::uint8_t>(i % 320 < 256 ? i % 320 : i / 320);
       }},
  };
  // A terminal that reports an absurd size gets a picture of reason.
  EXPECT_EQ(fit_picture(2'000'000'000, 2'000'000'000).width, 7680);
  EXPECT_EQ(fit_picture(100'000, 2'000'000'000).width, 7680);
  for (const auto& [name, paint] : pictures) {
    // A new screen for each picture, so only the encoder carries anything over.
    Screen s;
    paint(s);
    const std::vector<std::uint8_t> dots = s.dots();
    const auto dac = pc::dac_colours(s.m.vga().dac());
    const pc::Frame f = pc::render(s.m.vga(), 0);
    // The first three sizes are whole multiples of 320 x 240. The area of 300 x 200 is too small
    // for one, so it gets 200 * 4 / 3 = 266 by 199.
    for (const auto& [area_w, area_h, want_w] :
         {std::tuple{1000, 760, 960}, std::tuple{800, 480, 640}, std::tuple{640, 400, 320},
          std::tuple{300, 200, 266}}) {
      const PictureSize size = fit_picture(area_w, area_h);
      EXPECT_EQ(size.width, want_w) << area_w << "x" << area_h;
      EXPECT_EQ(size.height, want_w * 3 / 4);
      // Whole, bands that start and end inside six-row bands, the last row.
      for (const auto& [first, end] :
           {std::pair{0, size.height}, std::pair{7, 20}, std::pair{size.height - 5, size.height},
            std::pair{size.height - 1, size.height}}) {
        std::string out;
        sixel.encode(dots, size, first, end, dac, out);
        const SixelPicture p = decode_sixel(out);
        ASSERT_EQ(p.width, size.width);
        ASSERT_EQ(p.height, end - first);
        int wrong = 0;
        std::set<int> shown;
        for (int y = 0; y < p.height; ++y)
          for (int x = 0; x < p.width; ++x) {
            const int reg = p.dots[static_cast<std::size_t>(y * p.width + x)];
            shown.insert(reg);
            // Each output pixel takes the frame pixel at its scaled position, rounded down. At
            // width 266, column 265 reads 265 * 640 / 266 = 637. Adding first keeps a partial band
            // aligned with the whole picture.
            const std::uint32_t want = f.at(x * 640 / size.width, (first + y) * 400 / size.height);
            const auto r = p.registers.find(reg);
            // Percentages keep each channel within 2 of its value.
            const bool close = r != p.registers.end() && [&] {
              for (int shift : {16, 8, 0})
                if (std::abs(static_cast<int>(r->second >> shift & 255) -
                             static_cast<int>(want >> shift & 255)) > 2)
                  return false;
              return true;
            }();
            wrong += !close;
          }
        EXPECT_EQ(wrong, 0) << name << ", " << size.width << " rows " << first << ".." << end;
        // A register that is defined but never drawn makes the counts differ.
        EXPECT_EQ(p.registers.size(), shown.size())
            << name << ", " << size.width << " rows " << first << ".." << end
            << ": only the registers the rows use";
      }
    }
  }
}

}  // namespace
}  // namespace hosts::terminal
