/*
 * Turns a set of build options into a show block, and a block back into a directory of editable
 * parts plus a show.ini that rebuilds it. Building starts from a base block file or from fresh
 * contents, then overlays each given part on the block's fields in a fixed order, because later
 * steps read or override what earlier ones stored. Dumping walks the same fields the other way and
 * reads most text parts back with the parser that building uses, so that it does not leave a part
 * that would be refused. The effect names and the escapes work in both directions for the same
 * reason. Bad input is thrown as KitError, and a failed write as KitOutputError.
 */
#include "build.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>

#include "check.h"
#include "default_font.h"
#include "end_screen.h"
#include "glyph_map.h"
#include "kit_error.h"
#include "markup.h"
#include "pc/dir_files.h"
#include "pc/quoted.h"
#include "platform/utf8.h"
#include "png_io.h"

namespace introkit {

using namespace intro;

namespace {

std::string read_text_file(const std::filesystem::path& path) {
  return read_kit_input(path, max_text_source_bytes);
}

// Under a temporary name, renamed when whole (pc::write_new_file).
void write_text_file(const std::filesystem::path& path, const std::string& text) {
  // An empty string means the file was written; otherwise it holds the reason, which is thrown as
  // it stands.
  const std::string why = pc::write_new_file(path, text.data(), text.size());
  if (!why.empty()) throw KitOutputError(why);
}

// Loads a PNG that must fill a 320 x 200 screen; `what` names the part in the error. Callers index
// the pixels as y * 320 + x with no check of their own, so they depend on the size test here.
IndexedImage read_sheet(const std::filesystem::path& path, const char* what) {
  IndexedImage img;
  std::string error;
  if (!read_indexed_png(path, img, &error)) throw KitError(error);
  if (img.width != 320 || img.height != 200) {
    throw KitError(platform::utf8_of(path) + ": " + what + " must be 320 x 200 pixels, not " +
                   std::to_string(img.width) + " x " + std::to_string(img.height));
  }
  return img;
}

// One effect name, valid only for the option in `which`. The pair is needed because a name's
// number depends on the option: "none" is 1 for start and exit but 0 for entry.
struct EffectName {
  const char* which;
  const char* name;
  int number;
};
constexpr EffectName effect_names[] = {
    {"start", "none", 1},     {"start", "fade", 2},    {"entry", "show", 1}, {"entry", "fade", 2},
    {"entry", "dissolve", 3}, {"entry", "slide", 4},   {"entry", "none", 0}, {"exit", "none", 1},
    {"exit", "fade", 2},      {"exit", "dissolve", 3}, {"exit", "slide", 4},
};

}  // namespace

// Names of the given option are tried first, then a plain decimal number. The whole string must be
// digits that parse to 0 to 255, so "7" gives 7, while "7x", "300" and an empty name end in the
// error, which lists the names this option knows.
int effect_number(const std::string& which, const std::string& name) {
  for (const EffectName& e : effect_names) {
    if (which == e.which && name == e.name) return e.number;
  }
  int v = -1;
  auto [p, ec] = std::from_chars(name.data(), name.data() + name.size(), v);
  if (ec == std::errc() && p == name.data() + name.size() && v >= 0 && v <= 255) return v;
  std::string names;
  for (const EffectName& e : effect_names) {
    if (which == e.which) names += std::string(names.empty() ? "" : ", ") + e.name;
  }
  throw KitError("--" + which + ": unknown effect " + pc::quoted(name, '"') + " (" + names +
                 ", or a number 0 to 255)");
}

// The reverse of effect_number, used for show.ini. A number without a name comes out as digits,
// which effect_number accepts again: start effect 0 becomes "0", not "none", since that name
// stands for 1 there.
std::string effect_name(const std::string& which, int number) {
  for (const EffectName& e : effect_names) {
    if (which == e.which && number == e.number) return e.name;
  }
  return std::to_string(number);
}

std::string unescape(const std::string& text, const std::string& what) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    // Steps onto the character after the backslash; when there is none, the escape is incomplete.
    if (++i >= text.size()) throw KitError(what + ": a lone \"\\\" at the end");
    switch (text[i]) {
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case '\\':
        out += '\\';
        break;
      case 'x': {
        int v = 0;
        // Both digits must exist before they are parsed, and parsing must stop exactly behind the
        // second. In "\x41" the x is at index 1 of 4, so index 3 is still inside; "\x4g" stops
        // after the 4 and is refused.
        if (i + 2 >= text.size() + 0 ||
            std::from_chars(text.data() + i + 1, text.data() + i + 3, v, 16).ptr !=
                text.data() + i + 3) {
          throw KitError(what + ": \\x needs two hex digits");
        }
        out += static_cast<char>(v);
        // Skips the two digits; the loop's own increment then moves past the last of them.
        i += 2;
        break;
      }
      default:
        throw KitError(what + ": unknown escape " +
                       pc::quoted("\\" + std::string(1, text[i]), '"'));
    }
  }
  return out;
}

std::string escape(const std::string& bytes) {
  std::string out;
  char buf[8];
  for (unsigned char c : bytes) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\\')
      out += "\\\\";
    else if (c < 32 || c > 126 || c == '\'' || c == '"')
      std::snprintf(buf, sizeof buf, "\\x%02X", c), out += buf;
    else
      out += static_cast<char>(c);
  }
  return out;
}

namespace {

// The default font steps in only for a new block with a picture. A base block brings its own font,
// and a given font sheet takes precedence.
bool takes_default_font(const BuildOptions& o) {
  return !o.picture.empty() && o.base.empty() && o.font.empty();
}

}  // namespace

// Says where each part comes from, for use in advice: the given file, else the base block, else
// the option's name marked as not given. The default font then replaces the font entry, but a
// glyph map the user gave keeps its own name.
PartNames part_names(const BuildOptions& o) {
  auto name = [&](const std::filesystem::path& given, const char* option) {
    if (!given.empty()) return platform::utf8_of(given);
    if (!o.base.empty()) return platform::utf8_of(o.base);
    return std::string(option) + " (not given)";
  };
  PartNames n{name(o.picture, "--picture"), name(o.font, "--font"), name(o.glyphs, "--glyphs"),
              name(o.text, "--text")};
  if (takes_default_font(o)) {
    n.font = "the default font";
    if (o.glyphs.empty()) n.glyphs = "the default font's glyph map";
  }
  return n;
}

// Fills `b` in place, so after a throw it may hold only some of the parts and should be dropped.
// The returned advice does not stop the build.
std::vector<Advice> build_block(const BuildOptions& o, Block& b) {
  if (!o.base.empty()) {
    std::string error;
    if (!read_block_file(o.base, b, &error)) throw KitError(error);
  } else {
    init_carried(b);
  }
  if (!o.picture.empty()) {
    IndexedImage pic = read_sheet(o.picture, "the picture");
    for (int i = 0; i < picture_bytes; ++i) {
      b.picture[static_cast<std::uint16_t>(picture_at::picture + i)] =
          pic.pixels[static_cast<std::size_t>(i)];
    }
    // All 256 entries are written. Those past the end of the PNG's palette become black, so no
    // colours of a base block survive among the new ones.
    for (int c = 0; c < 256; ++c) {
      for (int k = 0; k < 3; ++k) {
        b.palette(3 * c + k) =
            c < static_cast<int>(pic.palette.size()) ? to_6bit(pic.palette[c][k]) : 0;
      }
    }
  }
  // Only the pixel indices are taken from the font sheet; its palette is ignored, and the colours
  // stay those of the picture or the base.
  if (!o.font.empty()) {
    IndexedImage sheet = read_sheet(o.font, "the font sheet");
    for (int y = 0; y < sheet_height; ++y) {
      for (int x = 0; x < sheet_width; ++x)
        b.sheet(x, y) = sheet.pixels[static_cast<std::size_t>(y) * 320 + x];
    }
  }
  // The map replaces all 256 offsets and both glyph sizes. It has to be stored before the band is
  // made, which reads the glyph height back from the block.
  if (!o.glyphs.empty()) {
    GlyphMap map = parse_glyph_map(read_text_file(o.glyphs), platform::utf8_of(o.glyphs));
    b.set_word(data_at::glyph_width, static_cast<std::uint16_t>(map.width));
    b.set_word(data_at::glyph_height, static_cast<std::uint16_t>(map.height));
    for (int c = 0; c < 256; ++c)
      b.set_word(static_cast<std::uint16_t>(data_at::glyph_offsets + 2 * c), map.offsets[c]);
  }
  if (!o.text.empty()) {
    std::vector<std::uint8_t> text =
        parse_markup(read_text_file(o.text), platform::utf8_of(o.text));
    // Looks for a restart command among the commands only. The two colour commands are followed by
    // three argument bytes, which are skipped because one of them may happen to equal
    // SCROLL_RESTART.
    bool has_restart = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == SCROLL_RESTART) has_restart = true;
      if (text[i] == CYCLE_BEGIN || text[i] == COPY_COLOURS) i += 3;
    }
    // Added before the size check so that it counts towards the limit: a text that already fills
    // the field without a restart is one byte too long.
    if (!has_restart) text.push_back(SCROLL_RESTART);
    if (text.size() > scroll_text_bytes) {
      throw KitError(platform::utf8_of(o.text) + ": the scroll text takes " +
                     std::to_string(text.size()) + " bytes, more than the 4000 of its field");
    }
    // Writes the whole field, with zeros behind the text, so that no tail of a longer base text is
    // left.
    for (int i = 0; i < scroll_text_bytes; ++i) {
      b.set_byte(static_cast<std::uint16_t>(data_at::scroll_text + i),
                 i < static_cast<int>(text.size()) ? text[static_cast<std::size_t>(i)] : 0);
    }
  }
  // Kept apart until the end, so that the default font's advice comes first in the result.
  std::vector<Advice> end_screen_advice;
  if (!o.end_screen.empty()) {
    EndScreen s = read_end_screen(o.end_screen, o.settings);
    const std::string file = platform::utf8_of(o.end_screen);
    const auto add = [&](Advice::Kind kind, const std::string& line) {
      // The file name is stored separately in Advice, so a leading "FILE: " is cut from the line
      // to keep it from being given twice.
      const bool named = line.rfind(file + ": ", 0) == 0;
      end_screen_advice.push_back({kind, file, named ? line.substr(file.size() + 2) : line});
    };
    for (const std::string& n : s.notes) add(Advice::Kind::note, n);
    for (const std::string& w : s.warnings) add(Advice::Kind::warning, w);
    for (int i = 0; i < end_screen_bytes; ++i)
      b.set_byte(static_cast<std::uint16_t>(data_at::end_screen + i), s.cells[i]);
    b.set_word(data_at::end_screen_size, static_cast<std::uint16_t>(s.size));
  }
  // Comes after the end screen so that an explicit size overrides the one worked out from the
  // file. dump_block relies on this when it writes both settings.
  if (o.end_size) {
    if (*o.end_size < 0 || *o.end_size > 65535)
      throw KitError("--end-size: not a number from 0 to 65535");
    b.set_word(data_at::end_screen_size, static_cast<std::uint16_t>(*o.end_size));
  }
  if (o.closing) {
    // The "$" ends the text and counts towards the 50 bytes, leaving 49 for the text itself.
    // Escapes are resolved first, so "\n" counts as one byte.
    std::string text = unescape(*o.closing, "--closing") + "$";
    if (text.size() > closing_text_bytes) {
      throw KitError("--closing: the closing text and its \"$\" take " +
                     std::to_string(text.size()) + " bytes, more than 50");
    }
    // The rest of the field is filled with "$" as well, which overwrites all of an older text.
    for (int i = 0; i < closing_text_bytes; ++i) {
      b.set_byte(static_cast<std::uint16_t>(data_at::closing_text + i),
                 static_cast<std::uint8_t>(
                     i < static_cast<int>(text.size()) ? text[static_cast<std::size_t>(i)] : '$'));
    }
  }
  if (o.start)
    b.set_byte(data_at::start_effect, static_cast<std::uint8_t>(effect_number("start", *o.start)));
  if (o.entry)
    b.set_byte(data_at::entry_effect, static_cast<std::uint8_t>(effect_number("entry", *o.entry)));
  if (o.exit)
    b.set_byte(data_at::exit_effect, static_cast<std::uint8_t>(effect_number("exit", *o.exit)));
  // Accepts a 16-bit value in signed or unsigned form; both end up as the same word, so -1 and
  // 65535 store alike.
  auto word_option = [&](const std::optional<int>& v, std::uint16_t field, const char* name) {
    if (!v) return;
    if (*v < -32768 || *v > 65535) throw KitError(std::string(name) + ": not a 16-bit number");
    b.set_word(field, static_cast<std::uint16_t>(*v));
  };
  word_option(o.slide_in_step, data_at::slide_in_step, "--slide-in-step");
  word_option(o.slide_out_step, data_at::slide_out_step, "--slide-out-step");
  word_option(o.speed, data_at::scroll_speed, "--speed");
  // Before the band, whose rows follow the glyph height.
  std::vector<Advice> advice;
  if (takes_default_font(o)) advice = place_default_font(b, o.glyphs.empty(), part_names(o));
  // With `band_given` but no kind, the band is straight. Any kind other than the three built-in
  // ones is taken as the path of a band file.
  if (o.band || o.band_given) {
    std::string kind = o.band.value_or("straight");
    BandTables t;
    if (kind == "straight" || kind == "slant" || kind == "wave") {
      BandSpec spec = o.band_spec;
      spec.kind = kind;
      t = make_band(spec, b.word(data_at::glyph_height));
    } else {
      t = parse_band(read_text_file(platform::path_of(kind)), kind);
    }
    for (int r = 0; r < band_rows_max; ++r)
      b.set_word(static_cast<std::uint16_t>(data_at::band_row_steps + 2 * r), t.row_steps[r]);
    b.set_word(data_at::band_width, static_cast<std::uint16_t>(t.column_offsets.size()));
    for (std::size_t x = 0; x < t.column_offsets.size(); ++x) {
      b.set_word(static_cast<std::uint16_t>(data_at::band_column_offsets + 2 * x),
                 t.column_offsets[x]);
    }
  }
  // The four built-in words win over files of the same name; a file called rows can still be
  // reached as ./rows.
  auto order_option = [&](const std::optional<std::string>& v, std::uint16_t field,
                          std::uint32_t seed) {
    if (!v) return;
    std::array<std::uint8_t, 160> order{};
    if (*v == "rows" || *v == "spiral" || *v == "random" || *v == "zero") {
      order = make_order(*v, seed);
    } else {
      order = parse_order(read_text_file(platform::path_of(*v)), *v);
    }
    for (int i = 0; i < order_bytes; ++i)
      b.set_byte(static_cast<std::uint16_t>(field + i), order[i]);
  };
  order_option(o.dissolve_in, data_at::dissolve_in_order, o.seed);
  // Gives the second order a seed of its own. The multiplier is odd, so the product keeps the
  // seed's lowest bit and adding 1 flips it: the two seeds differ for every value, for example 0
  // and 1. Otherwise two "random" orders would be the same.
  order_option(o.dissolve_out, data_at::dissolve_out_order, o.seed * 2654435761u + 1);
  // Padded with spaces to the field's length, and cut there if longer. dump_block strips the
  // trailing spaces again.
  if (o.signature) {
    std::string sig = unescape(*o.signature, "--signature");
    for (int i = 0; i < signature_bytes; ++i) {
      b.set_byte(static_cast<std::uint16_t>(data_at::signature_text + i),
                 static_cast<std::uint8_t>(
                     i < static_cast<int>(sig.size()) ? sig[static_cast<std::size_t>(i)] : ' '));
    }
  }
  // Stays behind the last write to the block, so that it works on the final fields.
  sync_windows(b);
  advice.insert(advice.end(), end_screen_advice.begin(), end_screen_advice.end());
  return advice;
}

// Writes the parts one by one and show.ini last. A throw on the way leaves the files already
// written in place, but no new show.ini that refers to an incomplete set.
void dump_block(const Block& block, const std::filesystem::path& dir) {
  Block b = block;
  std::error_code ec;
  if (std::filesystem::exists(dir, ec) && !std::filesystem::is_directory(dir, ec))
    throw KitError(platform::utf8_of(dir) + ": not a directory");
  std::filesystem::create_directories(dir, ec);
  if (ec) throw KitError(platform::utf8_of(dir) + ": cannot make the directory: " + ec.message());
  std::string error;
  // Each text part is read back as build reads it before it is written.
  auto write_part = [&](const char* name, const std::string& text, auto read_back) {
    // The full path goes to the parser, so its message names the file that would have been
    // written. What the parser returns is dropped; only whether it throws matters.
    const std::string file = platform::utf8_of(dir / platform::path_of(name));
    try {
      read_back(text, file);
    } catch (const KitError& e) {
      throw KitError(file + ": not written: build would refuse it (" + e.what() + ")");
    }
    write_text_file(dir / platform::path_of(name), text);
  };
  IndexedImage pic;
  pic.width = 320, pic.height = 200;
  for (int c = 0; c < 256; ++c)
    pic.palette.push_back(
        {to_8bit(b.palette(3 * c)), to_8bit(b.palette(3 * c + 1)), to_8bit(b.palette(3 * c + 2))});
  pic.pixels.resize(picture_bytes);
  for (int i = 0; i < picture_bytes; ++i)
    pic.pixels[static_cast<std::size_t>(i)] =
        b.picture[static_cast<std::uint16_t>(picture_at::picture + i)];
  if (!write_indexed_png(dir / "picture.png", pic, &error)) throw KitOutputError(error);
  // Reuses the picture's image and palette, so the font sheet shows in the block's own colours;
  // only the pixels are replaced.
  for (int y = 0; y < sheet_height; ++y) {
    for (int x = 0; x < sheet_width; ++x)
      pic.pixels[static_cast<std::size_t>(y) * 320 + x] = b.sheet(x, y);
  }
  if (!write_indexed_png(dir / "font.png", pic, &error)) throw KitOutputError(error);

  GlyphMap map;
  map.width = b.word(data_at::glyph_width);
  map.height = b.word(data_at::glyph_height);
  for (int c = 0; c < 256; ++c)
    map.offsets[c] = b.word(static_cast<std::uint16_t>(data_at::glyph_offsets + 2 * c));
  write_part("glyphs.map", format_glyph_map(map),
             [](const std::string& s, const std::string& f) { parse_glyph_map(s, f); });

  std::vector<std::uint8_t> text(scroll_text_bytes);
  for (int i = 0; i < scroll_text_bytes; ++i)
    text[static_cast<std::size_t>(i)] =
        b.byte(static_cast<std::uint16_t>(data_at::scroll_text + i));
  write_part("scroll.txt", format_markup(text),
             [](const std::string& s, const std::string& f) { parse_markup(s, f); });

  std::string end(end_screen_bytes, '\0');
  for (int i = 0; i < end_screen_bytes; ++i)
    end[static_cast<std::size_t>(i)] =
        static_cast<char>(b.byte(static_cast<std::uint16_t>(data_at::end_screen + i)));
  // Raw bytes, so there is no text parser to read them back with. The size is not in this file; it
  // goes into show.ini as end-size.
  write_text_file(dir / "end.bin", end);

  BandTables t;
  for (int r = 0; r < band_rows_max; ++r)
    t.row_steps[r] = b.word(static_cast<std::uint16_t>(data_at::band_row_steps + 2 * r));
  // The stored width can be any word up to 65535. Cut at 16000, the doubled index reaches at most
  // 31998; uncut, it would pass 16 bits from index 32768 on and wrap round to other fields.
  int width = std::min<int>(b.word(data_at::band_width), 16000);
  for (int x = 0; x < width; ++x)
    t.column_offsets.push_back(
        b.word(static_cast<std::uint16_t>(data_at::band_column_offsets + 2 * x)));
  // A width of zero has no columns to write, so the file is left out, and show.ini omits its band
  // line on the same condition.
  if (!t.column_offsets.empty())
    write_part("band.txt", format_band(t),
               [](const std::string& s, const std::string& f) { parse_band(s, f); });

  std::array<std::uint8_t, 160> order{};
  for (int i = 0; i < order_bytes; ++i)
    order[i] = b.byte(static_cast<std::uint16_t>(data_at::dissolve_in_order + i));
  auto read_order = [](const std::string& s, const std::string& f) { parse_order(s, f); };
  write_part("dissolve_in.txt", format_order(order), read_order);
  for (int i = 0; i < order_bytes; ++i)
    order[i] = b.byte(static_cast<std::uint16_t>(data_at::dissolve_out_order + i));
  write_part("dissolve_out.txt", format_order(order), read_order);

  // Ends at the first "$", which is not copied because build_block adds it again.
  std::string closing;
  for (int i = 0; i < closing_text_bytes; ++i) {
    char c = static_cast<char>(b.byte(static_cast<std::uint16_t>(data_at::closing_text + i)));
    if (c == '$') break;
    closing += c;
  }
  std::string sig;
  for (int i = 0; i < signature_bytes; ++i)
    sig += static_cast<char>(b.byte(static_cast<std::uint16_t>(data_at::signature_text + i)));
  while (!sig.empty() && sig.back() == ' ') sig.pop_back();
  // The keys match the build options. The speed is written as a signed number, so a stored 65535
  // appears as -1, which word_option turns back into the same word.
  std::ostringstream ini;
  ini << "# The parts of a block; rebuild with: introkit build --config show.ini -o FILE\n"
      << "picture = \"picture.png\"\nfont = \"font.png\"\nglyphs = \"glyphs.map\"\ntext = "
         "\"scroll.txt\"\n"
      << "end-screen = \"end.bin\"\n"
      << "end-size = " << b.word(data_at::end_screen_size) << "\n"
      << "closing = '" << escape(closing) << "'\n"
      << "start = \"" << effect_name("start", b.byte(data_at::start_effect)) << "\"\n"
      << "entry = \"" << effect_name("entry", b.byte(data_at::entry_effect)) << "\"\n"
      << "exit = \"" << effect_name("exit", b.byte(data_at::exit_effect)) << "\"\n"
      << "slide-in-step = " << b.word(data_at::slide_in_step) << "\n"
      << "slide-out-step = " << b.word(data_at::slide_out_step) << "\n"
      << "speed = " << b.sword(data_at::scroll_speed) << "\n"
      << (t.column_offsets.empty() ? "" : "band = \"band.txt\"\n")
      << "dissolve-in = \"dissolve_in.txt\"\ndissolve-out = \"dissolve_out.txt\"\n"
      << "signature = '" << escape(sig) << "'\n";
  write_text_file(dir / "show.ini", ini.str());
}

}  // namespace introkit
