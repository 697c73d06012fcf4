// Build-time tool: turns a gzipped 8 x 16 console font (PSF1 or PSF2 with a
// Unicode table) into the constant data of the VGA ROM-style font, in CP437
// order.  For every CP437 code it takes the glyph whose Unicode table entry
// holds that code's character; codes 0x00, 0x20 and 0xFF are blank.  Any
// code without a glyph stops the build.  The few glyphs where the console
// font's shapes are not the VGA ROM's come from rom_glyphs.h.
//
//   fontgen FONT.psf.gz OUT.cpp
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "pc/cp437.h"
#include "pc/fontgen/rom_glyphs.h"

namespace {

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "fontgen: %s\n", what.c_str());
  std::exit(1);
}

std::vector<std::uint8_t> gunzip(const char* path) {
  gzFile f = gzopen(path, "rb");
  if (!f) fail(std::string("cannot open ") + path);
  std::vector<std::uint8_t> data;
  std::uint8_t buf[65536];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) data.insert(data.end(), buf, buf + n);
  const bool bad = n < 0;
  gzclose(f);
  if (bad) fail(std::string("cannot decompress ") + path);
  return data;
}

std::uint32_t le32(const std::vector<std::uint8_t>& d, std::size_t at) {
  return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<std::uint32_t>(d[at + 3]) << 24;
}

struct Font {
  std::size_t glyphs = 0, height = 0, bytes_per_glyph = 0, glyph_offset = 0;
  std::map<char32_t, std::size_t> glyph_of;  // code point -> glyph index (first one wins)
};

void add(Font& f, char32_t cp, std::size_t glyph) {
  f.glyph_of.emplace(cp, glyph);
}

Font parse_psf1(const std::vector<std::uint8_t>& d) {
  Font f;
  const std::uint8_t mode = d[2];
  f.glyphs = (mode & 0x01) ? 512 : 256;
  f.height = f.bytes_per_glyph = d[3];
  f.glyph_offset = 4;
  if (!(mode & 0x02)) fail("font has no Unicode table");
  std::size_t at = f.glyph_offset + f.glyphs * f.bytes_per_glyph;
  bool in_sequence = false;
  for (std::size_t g = 0; g < f.glyphs;) {
    if (at + 2 > d.size()) fail("Unicode table truncated");
    const std::uint16_t v = static_cast<std::uint16_t>(d[at] | d[at + 1] << 8);
    at += 2;
    if (v == 0xFFFF) {
      ++g, in_sequence = false;
    } else if (v == 0xFFFE) {
      in_sequence = true;
    } else if (!in_sequence) {
      add(f, v, g);
    }
  }
  return f;
}

Font parse_psf2(const std::vector<std::uint8_t>& d) {
  Font f;
  if (d.size() < 32) fail("PSF2 header truncated");
  f.glyph_offset = le32(d, 8);
  const std::uint32_t flags = le32(d, 12);
  f.glyphs = le32(d, 16);
  f.bytes_per_glyph = le32(d, 20);
  f.height = le32(d, 24);
  if (le32(d, 28) != 8) fail("font is not 8 dots wide");
  if (!(flags & 1)) fail("font has no Unicode table");
  std::size_t at = f.glyph_offset + f.glyphs * f.bytes_per_glyph;
  bool in_sequence = false;
  for (std::size_t g = 0; g < f.glyphs;) {
    if (at >= d.size()) fail("Unicode table truncated");
    const std::uint8_t b = d[at];
    if (b == 0xFF) {
      ++g, ++at, in_sequence = false;
      continue;
    }
    if (b == 0xFE) {
      ++at, in_sequence = true;
      continue;
    }
    std::size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 4;
    if (at + len > d.size()) fail("Unicode table truncated");
    const std::string utf8(d.begin() + static_cast<long>(at),
                           d.begin() + static_cast<long>(at + len));
    at += len;
    if (in_sequence) continue;
    char32_t cp = len == 1 ? b : b & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k)
      cp = cp << 6 | (static_cast<unsigned char>(utf8[k]) & 0x3F);
    add(f, cp, g);
  }
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) fail("usage: fontgen FONT.psf.gz OUT.cpp");
  const std::vector<std::uint8_t> d = gunzip(argv[1]);
  Font f;
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
    f = parse_psf1(d);
  } else if (d.size() >= 4 && le32(d, 0) == 0x864AB572u) {
    f = parse_psf2(d);
  } else {
    fail(std::string(argv[1]) + " is not a PSF font");
  }
  if (f.height != 16 || f.bytes_per_glyph != 16) fail("font is not 8 x 16");
  if (f.glyph_offset + f.glyphs * f.bytes_per_glyph > d.size()) fail("glyph data truncated");

  std::string missing;
  std::vector<std::uint8_t> out(256 * 16, 0);
  for (int code = 0; code < 256; ++code) {
    if (code == 0x00 || code == 0x20 || code == 0xFF) continue;
    const char32_t cp = pc::cp437::to_unicode(static_cast<std::uint8_t>(code));
    const auto it = f.glyph_of.find(cp);
    if (it == f.glyph_of.end()) {
      char buf[32];
      std::snprintf(buf, sizeof buf, " 0x%02X(U+%04X)", code, static_cast<unsigned>(cp));
      missing += buf;
      continue;
    }
    for (int row = 0; row < 16; ++row)
      out[static_cast<std::size_t>(code * 16 + row)] =
          d[f.glyph_offset + it->second * 16 + static_cast<std::size_t>(row)];
  }
  if (!missing.empty()) fail(std::string(argv[1]) + " has no glyph for CP437 code(s)" + missing);
  for (const fontgen::RomGlyph& g : fontgen::rom_glyphs) {
    for (std::size_t row = 0; row < 16; ++row) out[g.code * 16u + row] = g.rows[row];
  }

  std::ofstream o(argv[2]);
  o << "// Generated by pc/fontgen from " << argv[1] << "; do not edit.\n"
    << "#include \"pc/renderer.h\"\n\nnamespace pc {\n\nnamespace {\n"
    << "constexpr std::uint8_t font_data[256 * 16] = {\n";
  for (int code = 0; code < 256; ++code) {
    o << "   ";
    for (int row = 0; row < 16; ++row) {
      char buf[8];
      std::snprintf(buf, sizeof buf, " 0x%02X,", out[static_cast<std::size_t>(code * 16 + row)]);
      o << buf;
    }
    o << "  // " << code << "\n";
  }
  o << "};\n}  // namespace\n\nconst std::uint8_t* font8x16() { return font_data; }\n\n}  // "
       "namespace pc\n";
  if (!o) fail(std::string("cannot write ") + argv[2]);
  return 0;
}
