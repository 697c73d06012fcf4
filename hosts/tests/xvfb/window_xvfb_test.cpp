// The window host on a virtual X display: what the window shows, what keys
// reach the program, and how closing the window or a signal ends a run.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/runner.h"
#include "hosts/headless.h"
#include "hosts/tests/xvfb/x11_shot.h"
#include "hosts/tests/xvfb/xvfb_env.h"
#include "intro/block.h"
#include "intro/player.h"
#include "pc/machine.h"
#include "pc/renderer.h"
#include "pc/scancodes.h"
#include "pc/text_page.h"

namespace {

namespace sc = pc::scan;

#define SKIP_WITHOUT_XVFB() \
  if (!xvfb_env::skip_reason.empty()) GTEST_SKIP() << xvfb_env::skip_reason

// Runs `program` through the shared command line with `args` after the
// program's name; returns the exit code.
int run(std::vector<std::string> args, std::function<void(pc::Machine&)> program) {
  args.insert(args.begin(), "windowtest");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  app::ProgramInfo info;
  info.name = "windowtest";
  info.summary = "window host test";
  info.run = std::move(program);
  return app::run_main(static_cast<int>(args.size()), argv.data(), info);
}

// The program's window: the newest one SDL knows.
SDL_Window* program_window() {
  SDL_Window* found = nullptr;
  for (Uint32 id = 1; id < 1000; ++id)
    if (SDL_Window* w = SDL_GetWindowFromID(id)) found = w;
  return found;
}

// Counts the source pixels whose centre, in the 4:3 picture fitted into the
// window, shows another colour.  Where the picture is shrunk (720 columns
// into 640) some source pixels are not shown at all: a window pixel shows
// the source pixel under its own centre, so only the source pixels that
// some window pixel's centre falls in are held to it.
struct Comparison {
  int mismatches = 0;
  std::string first;
};
Comparison compare(const pc::Frame& want, const pc::Frame& shot) {
  Comparison c;
  int w = shot.width, h = shot.height;
  int pw = w * 3 >= h * 4 ? h * 4 / 3 : w;
  int ph = w * 3 >= h * 4 ? h : w * 3 / 4;
  int px = (w - pw) / 2, py = (h - ph) / 2;
  for (int y = 0; y < want.height; ++y) {
    for (int x = 0; x < want.width; ++x) {
      const int sx = px + static_cast<int>((x + 0.5) * pw / want.width);
      const int sy = py + static_cast<int>((y + 0.5) * ph / want.height);
      const int shown_x = static_cast<int>((sx - px + 0.5) * want.width / pw);
      const int shown_y = static_cast<int>((sy - py + 0.5) * want.height / ph);
      if (shown_x != x || shown_y != y) continue;  // not shown at this size
      const std::uint32_t got = shot.at(sx, sy), expected = want.at(x, y);
      if (got != expected && c.mismatches++ == 0) {
        char line[128];
        std::snprintf(line, sizeof line, "source (%d,%d) at (%d,%d): %06X, want %06X", x, y, sx, sy,
                      got, expected);
        c.first = line;
      }
    }
  }
  return c;
}

// A text page of every character in many colours, no blinking, no cursor.
void draw_text_page(pc::Machine& m) {
  m.bios_set_mode(3);
  m.bios_set_cursor_type(0x20, 0);
  auto& mem = m.vga().b800();
  for (int i = 0; i < 80 * 25; ++i) {
    mem[static_cast<std::uint16_t>(i * 2)] = static_cast<std::uint8_t>(i);
    mem[static_cast<std::uint16_t>(i * 2 + 1)] = static_cast<std::uint8_t>((i * 7 + i / 80) & 0x7F);
  }
  // A palette change, so that the window must take its colours from the DAC.
  m.out8(0x3C8, 1);
  for (std::uint8_t v : {63, 20, 0}) m.out8(0x3C9, v);
}

void draw_gradient(pc::Machine& m) {
  m.bios_set_mode(0x13);
  std::uint8_t rgb[256 * 3];
  for (int i = 0; i < 256; ++i) {
    rgb[i * 3] = static_cast<std::uint8_t>(i >> 2);
    rgb[i * 3 + 1] = static_cast<std::uint8_t>((i * 3 & 255) >> 2);
    rgb[i * 3 + 2] = static_cast<std::uint8_t>((255 - i) >> 2);
  }
  m.bios_set_dac_block(0, 256, rgb);
  auto& mem = m.vga().a000();
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      mem[static_cast<std::uint16_t>(y * 320 + x)] = static_cast<std::uint8_t>(x + y * 3);
}

// The text page shown, then a few of its rows changed: the window must
// show the new rows at their place and keep the others.
void draw_text_page_then_change_rows(pc::Machine& m) {
  draw_text_page(m);
  m.delay_ms(100);
  // From column 6 of row 12 to column 75 of row 13.
  const std::span<std::uint8_t> cells = pc::TextPage(m.vga().b800()).cells(6, 12, 150);
  for (std::size_t i = 1; i < cells.size(); i += 2) cells[i] = 0x1E;
}

// The same with one row changed: at 640 x 480 a band small enough to go to
// the display as an image of its own.
void draw_text_page_then_change_a_row(pc::Machine& m) {
  draw_text_page(m);
  m.delay_ms(100);
  const std::span<std::uint8_t> cells = pc::TextPage(m.vga().b800()).cells(1, 7, 80);
  for (std::size_t i = 1; i < cells.size(); i += 2) cells[i] = 0x4E;
}

// The same with three cells in the middle of a row changed: only the part
// of the band that changed goes to the display.
void draw_text_page_then_change_three_cells(pc::Machine& m) {
  draw_text_page(m);
  m.delay_ms(100);
  const std::span<std::uint8_t> cells = pc::TextPage(m.vga().b800()).cells(39, 11, 3);
  for (std::size_t i = 0; i < cells.size(); i += 2) {
    cells[i] = 0xDB;
    cells[i + 1] = 0x2C;
  }
}

// The gradient shown, then shown again in other colours, twice: each time
// every row changes, a band that goes through the memory shared with the X
// server while the server may still be reading the one before.
void draw_gradient_then_change_its_colours(pc::Machine& m) {
  draw_gradient(m);
  for (int step = 1; step <= 2; ++step) {
    m.wait_retrace();
    std::uint8_t rgb[256 * 3];
    m.bios_read_dac_block(0, 256, rgb);
    for (std::uint8_t& v : rgb) v = static_cast<std::uint8_t>((v + 21 * step) & 63);
    m.bios_set_dac_block(0, 256, rgb);
  }
}

class KeyFile {
 public:
  explicit KeyFile(const std::string& text)
      : path_(std::filesystem::temp_directory_path() /
              ("windowtest-" + std::to_string(::getpid()) + ".keys")) {
    std::ofstream(path_) << text;
  }
  ~KeyFile() { std::filesystem::remove(path_); }
  std::string option() const { return "--keys=" + path_.string(); }

 private:
  std::filesystem::path path_;
};

TEST(WindowXvfb, WindowShowsTheRenderersFrame) {
  SKIP_WITHOUT_XVFB();
  struct State {
    const char* name;
    std::function<void(pc::Machine&)> draw;
    bool eight_dot;
    const char* renderer;  // SDL's render driver; nullptr: the host's own choice
    int scale = 2;
  };
  const State states[] = {
      {"text, 9-dot cells", draw_text_page, false, nullptr},
      {"mode 13h", draw_gradient, false, nullptr},
      {"text, 8-dot cells", draw_text_page, true, nullptr},
      {"text, two rows changed after it was shown", draw_text_page_then_change_rows, false,
       nullptr},
      {"9-dot text at 640 x 480 (its columns shrunk)", draw_text_page, false, nullptr, 1},
      {"8-dot text at 640 x 480, a row changed after it was shown",
       draw_text_page_then_change_a_row, true, nullptr, 1},
      {"8-dot text at 640 x 480, three cells changed after it was shown",
       draw_text_page_then_change_three_cells, true, nullptr, 1},
      {"mode 13h, its colours changed in the next frames", draw_gradient_then_change_its_colours,
       false, nullptr},
      {"text, 9-dot cells, OpenGL", draw_text_page, false, "opengl"},
      {"mode 13h, OpenGL", draw_gradient, false, "opengl"},
  };
  for (const State& s : states) {
    if (s.renderer) {
      setenv("SDL_RENDER_DRIVER", s.renderer, 1);
    } else {
      unsetenv("SDL_RENDER_DRIVER");
    }
    // Each state is drawn, then shown while the program waits for the
    // script's key; the window is read back once the key is taken.
    KeyFile keys("<wait:300> <Enter>");
    std::vector<Comparison> results;
    std::string drawn_by;
    std::vector<std::string> args = {"--video=window", "--scale=" + std::to_string(s.scale),
                                     "--no-hold", "--audio=none", keys.option()};
    if (s.eight_dot) args.push_back("--eight-dot");
    const int code = run(args, [&](pc::Machine& m) {
      s.draw(m);
      m.console().read_char();
      pc::RenderOptions ro;
      ro.eight_dot_cells = s.eight_dot;
      const pc::Frame want = pc::render(m.vga(), m.clock().frame(), ro);
      // A loaded X server may take a moment to show the window's pixels:
      // look again a few times, letting the host handle its events between.
      Comparison c;
      for (int attempt = 0; attempt < 10; ++attempt) {
        const pc::Frame shot = screenshot(program_window());
        ASSERT_GT(shot.width, 0) << "no screenshot of the window";
        c = compare(want, shot);
        if (c.mismatches == 0) break;
        m.delay_ms(100);
      }
      results.push_back(c);
      SDL_RendererInfo info{};
      SDL_Renderer* renderer = SDL_GetRenderer(program_window());
      drawn_by = "none";
      if (renderer && SDL_GetRendererInfo(renderer, &info) == 0) drawn_by = info.name;
    });
    EXPECT_EQ(code, 0) << s.name;
    ASSERT_EQ(results.size(), 1u) << s.name;
    EXPECT_EQ(results[0].mismatches, 0) << s.name << ": " << results[0].first;
    // Xvfb has no direct rendering: left to itself the host draws into the
    // window's own pixels, with no renderer and without loading OpenGL.
    EXPECT_EQ(drawn_by, s.renderer ? s.renderer : "none") << s.name;
  }
  unsetenv("SDL_RENDER_DRIVER");
}

// SDL events as the window system sends them for one key press.
void push_key(SDL_Scancode scancode, Uint16 mod, const char* text) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.scancode = scancode;
  e.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
  e.key.keysym.mod = mod;
  e.key.windowID = SDL_GetWindowID(program_window());
  SDL_PushEvent(&e);
  if (text) {
    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    t.text.windowID = e.key.windowID;
    std::snprintf(t.text.text, sizeof t.text.text, "%s", text);
    SDL_PushEvent(&t);
  }
  SDL_Event up = e;
  up.type = SDL_KEYUP;
  up.key.state = SDL_RELEASED;
  SDL_PushEvent(&up);
}

TEST(WindowXvfb, KeyEventsReachTheProgramAsPcKeys) {
  SKIP_WITHOUT_XVFB();
  struct Case {
    const char* name;
    SDL_Scancode scancode;
    Uint16 mod;
    const char* text;
    std::uint8_t ascii, scan;
    bool extended;  // the hook sees the prefix before the make and the release codes
  };
  const Case cases[] = {
      {"Esc", SDL_SCANCODE_ESCAPE, 0, nullptr, 27, sc::esc, false},
      {"keypad minus", SDL_SCANCODE_KP_MINUS, KMOD_NUM, "-", '-', sc::kp_minus, false},
      {"keypad plus", SDL_SCANCODE_KP_PLUS, KMOD_NUM, "+", '+', sc::kp_plus, false},
      {"minus", SDL_SCANCODE_MINUS, 0, "-", '-', sc::minus, false},
      {"plus", SDL_SCANCODE_EQUALS, KMOD_LSHIFT, "+", '+', sc::equals, false},
      {"up", SDL_SCANCODE_UP, 0, nullptr, 0, sc::up, true},
      {"down", SDL_SCANCODE_DOWN, 0, nullptr, 0, sc::down, true},
      {"left", SDL_SCANCODE_LEFT, 0, nullptr, 0, sc::left, true},
      {"right", SDL_SCANCODE_RIGHT, 0, nullptr, 0, sc::right, true},
      {"home", SDL_SCANCODE_HOME, 0, nullptr, 0, sc::home, true},
      {"end", SDL_SCANCODE_END, 0, nullptr, 0, sc::end, true},
      {"delete", SDL_SCANCODE_DELETE, 0, nullptr, 0, sc::del, true},
      {"alt+d", SDL_SCANCODE_D, KMOD_LALT, "d", 0, sc::letter('d'), false},
      {"enter", SDL_SCANCODE_RETURN, 0, nullptr, 13, sc::enter, false},
      {"shifted letter", SDL_SCANCODE_Q, KMOD_LSHIFT, "Q", 'Q', sc::letter('q'), false},
  };
  struct Got {
    pc::Keystroke key;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Got> got;
  const int code = run({"--video=window", "--no-hold", "--audio=none"}, [&](pc::Machine& m) {
    std::vector<std::uint8_t> bytes;
    m.keyboard().set_filter([&bytes](std::uint8_t b) {
      bytes.push_back(b);
      return true;
    });
    for (const Case& c : cases) {
      bytes.clear();
      push_key(c.scancode, c.mod, c.text);
      const pc::Keystroke k = m.bios_read_key();
      m.delay_ms(20);  // a text event that should be dropped would arrive by now
      got.push_back({k, bytes});
      if (m.keyboard().available()) got.push_back({*m.keyboard().take(), {}});
    }
  });
  EXPECT_EQ(code, 0);
  ASSERT_EQ(got.size(), std::size(cases)) << "a key gave more or fewer keystrokes";
  for (std::size_t i = 0; i < got.size(); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(got[i].key.ascii, c.ascii) << c.name;
    EXPECT_EQ(got[i].key.scan, c.scan) << c.name;
    const std::vector<std::uint8_t> bytes =
        c.extended ? std::vector<std::uint8_t>{sc::extended_prefix, c.scan, sc::extended_prefix,
                                               sc::released(c.scan)}
                   : std::vector<std::uint8_t>{c.scan, sc::released(c.scan)};
    EXPECT_EQ(got[i].bytes, bytes) << c.name;
  }
}

std::string describe(const X11Geometry& g) {
  return std::to_string(g.width) + "x" + std::to_string(g.height) + "+" + std::to_string(g.x) +
         "+" + std::to_string(g.y);
}

// With no window manager (as here) as with one: Alt+Enter goes to the whole
// screen and back, as often as it is pressed, and the window comes back at
// its size and place with the picture at its scale, as it started.
TEST(WindowXvfb, AltEnterTwiceGivesBackTheWindowAsItWas) {
  SKIP_WITHOUT_XVFB();
  struct Look {
    X11Geometry at;
    Comparison picture;
  };
  std::vector<Look> looks;
  std::vector<Look> full;
  const int code =
      run({"--video=window", "--scale=1", "--no-hold", "--audio=none"}, [&](pc::Machine& m) {
        draw_gradient(m);
        const pc::Frame want = pc::render(m.vga(), m.clock().frame());
        // A loaded X server may take a moment: look a few times.
        auto look = [&](const X11Geometry* like) {
          Look l;
          for (int attempt = 0; attempt < 20; ++attempt) {
            m.delay_ms(100);
            l.at = x11_geometry(program_window());
            l.picture = compare(want, screenshot(program_window()));
            if (l.picture.mismatches == 0 && (!like || l.at == *like)) break;
          }
          looks.push_back(l);
        };
        look(nullptr);
        const X11Geometry start = looks[0].at;
        for (int round = 0; round < 3; ++round) {
          push_key(SDL_SCANCODE_RETURN, KMOD_LALT, nullptr);
          m.delay_ms(300);
          full.push_back(
              {x11_geometry(program_window()), compare(want, screenshot(program_window()))});
          push_key(SDL_SCANCODE_RETURN, KMOD_LALT, nullptr);
          look(&start);
        }
      });
  EXPECT_EQ(code, 0);
  ASSERT_EQ(looks.size(), 4u);
  EXPECT_EQ(looks[0].at.width, 640);
  EXPECT_EQ(looks[0].at.height, 480);
  EXPECT_EQ(looks[0].picture.mismatches, 0) << looks[0].picture.first;
  for (std::size_t i = 1; i < looks.size(); ++i) {
    EXPECT_EQ(describe(looks[i].at), describe(looks[0].at)) << "after " << i << " round trips";
    EXPECT_EQ(looks[i].picture.mismatches, 0) << "after " << i << ": " << looks[i].picture.first;
  }
  for (const Look& l : full) {
    EXPECT_EQ(describe(l.at), "1280x1024+0+0") << "the whole screen";
    EXPECT_EQ(l.picture.mismatches, 0) << "on the whole screen: " << l.picture.first;
  }
}

// The text page as a machine holds it.
std::vector<std::uint8_t> text_page(const pc::Machine& m) {
  std::vector<std::uint8_t> page(80 * 25 * 2);
  for (std::size_t i = 0; i < page.size(); ++i)
    page[i] = m.vga().b800()[static_cast<std::uint16_t>(i)];
  return page;
}

// A key typed before the advert player starts is in the BIOS queue when its
// hook goes in, and ends the show after the entry transition, with or
// without a start fade, as on the headless host.  A show that never sees
// the key is ended by a window close after a while, with code 255.
TEST(WindowXvfb, AKeyTypedBeforeTheIntroStartsEndsItsShow) {
  SKIP_WITHOUT_XVFB();
  for (const std::uint8_t start : {intro::effect::none, intro::effect::fade}) {
    auto block = std::make_unique<intro::Block>(intro::default_block());
    block->set_byte(intro::data_at::start_effect, start);
    auto headless_block = std::make_unique<intro::Block>(*block);
    hosts::HeadlessHost headless;
    pc::Machine reference(headless, pc::ClockKind::virtual_time);
    reference.keyboard().type(sc::letter('a'), 'a');
    intro::play(reference, *headless_block);

    const SDL_TimerID give_up = SDL_AddTimer(
        15000,
        [](Uint32, void*) -> Uint32 {
          SDL_Event quit{};
          quit.type = SDL_QUIT;
          SDL_PushEvent(&quit);
          return 0;
        },
        nullptr);
    std::vector<std::uint8_t> page;
    std::size_t left_queued = 99;
    const int code = run({"--video=window", "--no-hold", "--audio=none"}, [&](pc::Machine& m) {
      push_key(SDL_SCANCODE_A, 0, "a");
      intro::play(m, *block);
      page = text_page(m);
      left_queued = m.keyboard().queued();
    });
    SDL_RemoveTimer(give_up);
    EXPECT_EQ(code, 0) << "start effect " << int(start);
    EXPECT_EQ(page, text_page(reference)) << "the end screen, start effect " << int(start);
    EXPECT_EQ(left_queued, 0u) << "the key that ended the show is consumed";
  }
}

TEST(WindowXvfb, ClosingTheWindowEndsTheRunAsCtrlBreak) {
  SKIP_WITHOUT_XVFB();
  bool guard_ran = false;
  bool went_on = false;
  // No --no-hold: a closed window is not held open for a key.
  const int code = run({"--video=window", "--audio=none"}, [&](pc::Machine& m) {
    m.at_exit([&guard_ran] { guard_ran = true; });  // as the music kit stops its tune
    m.console().write("Waiting");
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    m.console().read_char();
    went_on = true;
  });
  EXPECT_EQ(code, 255);
  EXPECT_TRUE(guard_ran);
  EXPECT_FALSE(went_on);
}

// A square wave, so that a recording of it is audible.
class Tone final : public pc::AudioSource {
 public:
  void render(std::int16_t* out, std::size_t frames) override {
    for (std::size_t i = 0; i < frames; ++i, ++phase_) out[i] = (phase_ / 20) % 2 ? 6000 : -6000;
  }

 private:
  std::size_t phase_ = 0;
};

// Whether `path` is a whole WAV file: its RIFF and data sizes are those of
// the file; `data_bytes` gets the size of its samples, `audible` whether
// any is not silence.
bool wav_complete(const std::filesystem::path& path, std::size_t* data_bytes, bool* audible) {
  std::ifstream in(path, std::ios::binary);
  const std::string w((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto u32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(w[at + i]);
    return v;
  };
  if (w.size() < 44 || w.compare(0, 4, "RIFF") != 0 || w.compare(8, 4, "WAVE") != 0) return false;
  if (u32(4) != w.size() - 8) return false;
  for (std::size_t at = 12; at + 8 <= w.size();) {
    const std::uint32_t size = u32(at + 4);
    if (w.compare(at, 4, "data") == 0) {
      if (at + 8 + size != w.size()) return false;
      *data_bytes = size;
      *audible = std::any_of(w.begin() + static_cast<long>(at + 8), w.end(),
                             [](char c) { return c != 0; });
      return true;
    }
    at += 8 + size + (size & 1);
  }
  return false;
}

// Ends a run that nothing else ends, as a close of the window, and says so.
class GiveUp {
 public:
  GiveUp() {
    fired_ = false;
    id_ = SDL_AddTimer(
        10000,
        [](Uint32, void*) -> Uint32 {
          fired_ = true;
          SDL_Event quit{};
          quit.type = SDL_QUIT;
          SDL_PushEvent(&quit);
          return 0;
        },
        nullptr);
  }
  ~GiveUp() { SDL_RemoveTimer(id_); }
  bool fired() const { return fired_; }

 private:
  static inline std::atomic<bool> fired_{false};
  SDL_TimerID id_;
};

bool handler_is_default(int sig) {
  struct sigaction now {};
  sigaction(sig, nullptr, &now);
  return now.sa_handler == SIG_DFL;
}

// Every signal that would end the process ends a windowed run the way a
// closed window does: the guards run (the tune stops), the recording is a
// whole WAV of the run, exit code 255; afterwards the signal's handler is
// what it was.
TEST(WindowXvfb, SignalsEndTheRunAsAClosedWindowWithTheRecordingWhole) {
  SKIP_WITHOUT_XVFB();
  const int signals[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1,
                         SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO};
  for (const int sig : signals) {
    SCOPED_TRACE(strsignal(sig));
    const std::filesystem::path wav = std::filesystem::temp_directory_path() /
                                      ("bbs-window-signal-" + std::to_string(getpid()) + ".wav");
    GiveUp give_up;
    Tone tone;
    bool guard_ran = false, went_on = false, started = false;
    std::thread sender;
    const int code = run({"--video=window", "--audio=" + wav.string()}, [&](pc::Machine& m) {
      m.at_exit([&] {
        guard_ran = true;
        m.audio_out()->stop();
      });
      started = m.audio_out()->start(22050, &tone);
      m.console().write("Waiting");
      sender = std::thread([sig] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        kill(getpid(), sig);
      });
      m.console().read_char();
      went_on = true;
    });
    if (sender.joinable()) sender.join();
    EXPECT_EQ(code, 255);
    EXPECT_FALSE(give_up.fired()) << "the signal did not end the run";
    EXPECT_TRUE(started);
    EXPECT_TRUE(guard_ran);
    EXPECT_FALSE(went_on);
    std::size_t data_bytes = 0;
    bool audible = false;
    EXPECT_TRUE(wav_complete(wav, &data_bytes, &audible));
    EXPECT_GE(data_bytes, 22050u * 2 * 3 / 10) << "at least 0.3 s of the run recorded";
    EXPECT_TRUE(audible);
    EXPECT_TRUE(handler_is_default(sig));
    std::filesystem::remove(wav);
  }
}

// The final screen's hold ends at once on such a signal, even with nothing
// on it blinking (the host then sleeps until an event); the run keeps the
// program's own exit code, as when the window is closed then.
TEST(WindowXvfb, ASignalEndsTheHoldOfTheFinalScreen) {
  SKIP_WITHOUT_XVFB();
  for (const int sig : {SIGTERM, SIGUSR1, SIGALRM}) {
    SCOPED_TRACE(strsignal(sig));
    GiveUp give_up;
    std::thread sender;
    const int code = run({"--video=window", "--audio=none"}, [&](pc::Machine& m) {
      draw_gradient(m);
      m.delay_ms(50);
      sender = std::thread([sig] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        kill(getpid(), sig);
      });
    });
    if (sender.joinable()) sender.join();
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(give_up.fired()) << "the signal did not end the hold";
    EXPECT_TRUE(handler_is_default(sig));
  }
}

}  // namespace
