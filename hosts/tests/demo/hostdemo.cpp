// hostdemo: a small program for trying the window and terminal hosts by hand
// and in their end-to-end tests.
//
//   hostdemo [shared options] [--mode=text|graphics|shimmer|prompt|crash] [--log=FILE]
//
// text:     an 80 x 25 screen in all 16 x 8 colours with line-drawing
//           characters; every key is echoed (character and scan code) and,
//           with --log, written to FILE as "ascii scan" in hex.  Esc fades
//           the screen to black, writes a last line and ends with code 0.
// graphics: mode 13h with a 256-colour gradient; a key ends.
// shimmer:  a prompt whose highlight runs along it every frame until a key.
// prompt:   the programs' own shimmering prompt (a step every 30 ms) until
//           Enter.
// crash:    draws the text screen, then dies of SIGSEGV.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/runner.h"
#include "pc/machine.h"
#include "pc/short_string.h"
#include "pc/text_page.h"
#include "textfx/textfx.h"

namespace {

std::string mode = "text";
std::string log_path;

void put(pc::Machine& m, int column, int row, std::uint8_t ch, std::uint8_t attr) {
  pc::TextPage(m.vga().b800()).put(column, row, ch, attr);
}

void text(pc::Machine& m, int column, int row, const std::string& s, std::uint8_t attr) {
  for (std::size_t i = 0; i < s.size(); ++i)
    put(m, column + static_cast<int>(i), row, static_cast<std::uint8_t>(s[i]), attr);
}

void draw_text_screen(pc::Machine& m) {
  m.bios_set_mode(3);
  auto& con = m.console();
  con.set_attr(0x07);
  con.clrscr();
  // Title bar and a double-line frame round the colour table.
  for (int x = 1; x <= 80; ++x) put(m, x, 1, ' ', 0x1F);
  text(m, 30, 1, "host demonstration", 0x1F);
  put(m, 4, 3, 0xC9, 0x0B);
  put(m, 77, 3, 0xBB, 0x0B);
  put(m, 4, 21, 0xC8, 0x0B);
  put(m, 77, 21, 0xBC, 0x0B);
  for (int x = 5; x < 77; ++x) put(m, x, 3, 0xCD, 0x0B), put(m, x, 21, 0xCD, 0x0B);
  for (int y = 4; y < 21; ++y) put(m, 4, y, 0xBA, 0x0B), put(m, 77, y, 0xBA, 0x0B);
  // Eight backgrounds by sixteen foregrounds; the last row blinks.
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < 16; ++fg) {
      const auto attr = static_cast<std::uint8_t>(bg << 4 | fg);
      const int x = 8 + fg * 4, y = 5 + bg * 2;
      put(m, x, y, 'A', attr);
      put(m, x + 1, y, static_cast<std::uint8_t>(0xB0 + bg % 3), attr);
      put(m, x + 2, y, 0xC4, attr);  // a line character: its ninth dot repeats
    }
  }
  text(m, 8, 20, "blinking:", 0x07);
  text(m, 18, 20, "DOS", 0x8E);
  text(m, 2, 23, "Press keys (Esc fades and ends):", 0x0E);
  con.set_attr(0x07);
  con.gotoxy(35, 23);
}

// The first 64 DAC entries (every text colour) stepped down to black, one
// step a frame, through the DAC ports as the programs do it.
void fade_out(pc::Machine& m) {
  std::uint8_t start[256 * 3];
  m.bios_read_dac_block(0, 256, start);
  for (int step = 63; step >= 0; --step) {
    m.wait_retrace();
    m.out8(0x3C8, 0);
    for (int i = 0; i < 64 * 3; ++i) m.out8(0x3C9, static_cast<std::uint8_t>(start[i] * step / 63));
  }
}

void run_text(pc::Machine& m) {
  draw_text_screen(m);
  std::ofstream log;
  if (!log_path.empty()) log.open(log_path, std::ios::binary);  // the same bytes on every system
  for (int n = 1;; ++n) {
    m.wait_for_key();
    m.console().check_break();  // Ctrl+Break ends with 255
    const pc::Keystroke k = m.bios_read_key();
    char line[64];
    std::snprintf(line, sizeof line, "key %3d: ascii %02X scan %02X", n, k.ascii, k.scan);
    text(m, 2, 24, line, 0x0A);
    if (log.is_open()) {
      std::snprintf(line, sizeof line, "%02X %02X\n", k.ascii, k.scan);
      log << line << std::flush;
    }
    if (k.ascii == 27) break;
  }
  fade_out(m);
  m.bios_set_mode(3);
  m.console().set_attr(0x0F);
  m.console().gotoxy(1, 2);
  m.console().write("hostdemo: faded out.");
  m.console().gotoxy(1, 3);
}

void run_graphics(pc::Machine& m) {
  m.bios_set_mode(0x13);
  std::uint8_t rgb[256 * 3];
  for (int i = 0; i < 256; ++i) {
    rgb[i * 3 + 0] = static_cast<std::uint8_t>(i >> 2);
    rgb[i * 3 + 1] = static_cast<std::uint8_t>((255 - i) >> 2);
    rgb[i * 3 + 2] = static_cast<std::uint8_t>((i * 4 & 255) >> 2);
  }
  m.bios_set_dac_block(0, 256, rgb);
  auto& mem = m.vga().a000();
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      mem[static_cast<std::uint16_t>(y * 320 + x)] =
          static_cast<std::uint8_t>(y < 100 ? x * 256 / 320 : (x + y) & 255);
  m.wait_for_key();
  m.console().check_break();
  m.bios_read_key();
}

void run_shimmer(pc::Machine& m) {
  draw_text_screen(m);
  const std::string prompt = "Press any key to go on";
  const int x0 = 29, y = 23;
  for (int x = 1; x <= 80; ++x) put(m, x, y, ' ', 0x07);
  for (std::uint64_t frame = 0;; ++frame) {
    const int hot = static_cast<int>(frame % (prompt.size() + 8));
    for (std::size_t i = 0; i < prompt.size(); ++i) {
      const int d = std::abs(static_cast<int>(i) - hot);
      const std::uint8_t attr = d == 0 ? 0x0F : d == 1 ? 0x0B : 0x03;
      put(m, x0 + static_cast<int>(i), y, static_cast<std::uint8_t>(prompt[i]), attr);
    }
    if (m.console().keypressed()) break;
    m.wait_retrace();
  }
  m.console().read_char();
}

void run(pc::Machine& m) {
  if (mode == "graphics") return run_graphics(m);
  if (mode == "shimmer") return run_shimmer(m);
  if (mode == "prompt") {
    draw_text_screen(m);
    textfx::Fx fx(m, textfx::Variant::member);
    return fx.shimmer_prompt(pc::ShortString(255, "Press Enter to go on"), 30, 30, 24);
  }
  if (mode == "crash") {
    draw_text_screen(m);
    m.delay_ms(1000);
    std::raise(SIGSEGV);
  }
  run_text(m);
}

}  // namespace

int main(int argc, char** argv) {
  app::ProgramInfo info;
  info.name = "hostdemo";
  info.summary = "Shows what the window and terminal hosts do";
  app::ProgramOption mode_option("--mode", &mode, "text, graphics, shimmer, prompt or crash");
  mode_option.choices = {"text", "graphics", "shimmer", "prompt", "crash"};
  info.options = {
      mode_option,
      {"--log", &log_path, "Write each key read as \"ascii scan\" in hex to this file"}};
  info.run = run;
  return app::run_main(argc, argv, info);
}
