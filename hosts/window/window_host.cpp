#include "hosts/window/window_host.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <vector>

#include "hosts/audio/sound_device.h"
#include "hosts/key_feed.h"
#include "hosts/shown_state.h"
#include "hosts/window/gl_choice.h"
#include "hosts/window/key_translator.h"
#include "hosts/window/signal_watch.h"
#include "hosts/window/surface_picture.h"
#include "hosts/window/window_manager.h"
#include "pc/machine.h"
#include "pc/renderer.h"

namespace hosts {

namespace {

using namespace hosts::window;

// Milliseconds until `t`, rounded up so that a wait never ends early and
// spins through the last fraction of a millisecond.
int ms_until(pc::Host::WallTime t) {
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(t - std::chrono::steady_clock::now());
  return static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, 1000 * 1000));
}

// How often a look that does not wait takes in the display's events: a
// small part of a frame, far below what a key's way to the screen takes.
constexpr auto look_interval = std::chrono::milliseconds(1);

// A sleep that input does not end (the program is not looking for a key),
// of up to this long, does not listen to the display: what comes from it
// (a key, a close, the server's note that it has read a picture) is taken
// in as the sleep ends.  A display frame's wait is shorter.
constexpr auto deaf_sleep = std::chrono::milliseconds(20);

class WindowHost final : public pc::Host {
 public:
  explicit WindowHost(const HostOptions& options)
      : options_(options), typeahead_(options.live_input) {}

  ~WindowHost() override {
    signals_.stop();
    if (audio_) audio_->stop();
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    surface_.reset();  // its shared memory goes while the display is open
    if (window_) SDL_DestroyWindow(window_);
    audio_.reset();  // may wait a moment for SDL's device watcher: the window is gone by then
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  bool open(const std::string& title, std::string* error) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    // Every signal that would end the process is a close of the window,
    // which ends the run as Ctrl+Break does: ours, not SDL's (SIGINT and
    // SIGTERM only).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      if (error) *error = std::string("cannot open a window: ") + SDL_GetError();
      return false;
    }
    if (!signals_.start(error)) return false;
    int scale = options_.scale;
    if (scale <= 0) {
      // The largest whole scale of 640 x 480 that fits most of the desktop.
      SDL_DisplayMode dm{};
      scale = 1;
      if (SDL_GetDesktopDisplayMode(0, &dm) == 0) {
        while (640 * (scale + 1) <= dm.w * 9 / 10 && 480 * (scale + 1) <= dm.h * 9 / 10) ++scale;
      }
    }
    window_ =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640 * scale,
                         480 * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
      if (error) *error = std::string("cannot open a window: ") + SDL_GetError();
      return false;
    }
    // A software renderer the user chose draws straight into the window's
    // own pixels (the user's SDL_FRAMEBUFFER_ACCELERATION still wins).
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    // The user's SDL_RENDER_DRIVER is taken as it stands.
    const char* chosen = std::getenv("SDL_RENDER_DRIVER");
    const bool user_chose = chosen && *chosen;
    if (user_chose || display_may_accelerate_gl(window_)) {
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
      if (renderer_ && !user_chose && current_gl_is_software()) {
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
      }
    }
    // Without one, the picture goes straight into the window's own pixels
    // (a software renderer would only copy it there from a texture).
    if (!renderer_) {
      surface_.emplace(window_);
      if (!surface_->usable()) surface_.reset();
    }
    if (!renderer_ && !surface_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_ && !surface_) {
      if (error) *error = std::string("cannot draw in the window: ") + SDL_GetError();
      return false;
    }
    SDL_StartTextInput();
    return true;
  }

  void present(const pc::Machine& machine, std::uint64_t frame) override {
    if (!shown_.update(machine.vga(), frame)) return;  // the picture would not change
    std::optional<pc::RowBand> lines = pc::RowBand{0, pc::index_height};
    if (const pc::FrameInputs* before = shown_.previous())
      lines = pc::changed_lines(*before, shown_.inputs());
    if (!lines) return;
    if (surface_) {
      surface_->draw(shown_.inputs(), render_options(), *lines);
    } else if (draw_lines(*lines)) {
      show_frame();
    }
  }

  void pump(pc::Machine& machine, std::optional<WallTime> sleep_until,
            bool wake_on_input) override {
    if (sleep_until && !wake_on_input &&
        *sleep_until - std::chrono::steady_clock::now() <= deaf_sleep) {
      // What the display sends meanwhile (the server's note that it has
      // read a picture) is taken in after the sleep, not in a wake of its own.
      std::this_thread::sleep_until(*sleep_until);
      sleep_until.reset();
    }
    for (;;) {
      const int timeout_ms = sleep_until ? ms_until(*sleep_until) : 0;
      SDL_Event e;
      bool got = false;
      if (timeout_ms > 0) {
        // SDL counts the wait from its own millisecond tick, which may have
        // just moved on: a millisecond more, so that the wait does not end
        // short of the deadline and sleep again for the rest of it.
        got = SDL_WaitEventTimeout(&e, timeout_ms + 1);
        last_look_ = std::chrono::steady_clock::now();
      } else {
        got = look(e);
      }
      bool delivered = typeahead_.feed(machine).any();
      while (got) {
        delivered |= handle(machine, e);
        got = SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
      }
      if (delivered && wake_on_input) return;
      if (machine.break_requested()) return;  // a close or a signal: the run ends now
      if (!sleep_until || std::chrono::steady_clock::now() >= *sleep_until) return;
    }
  }

  // The window draws the blink phases itself.
  std::optional<std::uint64_t> next_present_frame(std::uint64_t frame) const override {
    return pc::next_change_frame(shown_.inputs(), frame);
  }

  // The sound device is looked for only when a run asks for sound.
  pc::AudioOut* audio() override {
    if (!audio_) {
      audio::SoundDeviceOptions options;
      options.host_keeps_signals = true;
      audio_ = audio::open_sound_device(options);
    }
    return audio_ && audio_->available() ? audio_.get() : nullptr;
  }
  bool has_live_input() const override { return options_.live_input; }

  void finish(pc::Machine& machine, int /*exit_code*/) override {
    if (audio_) audio_->stop();
    present(machine, machine.clock().frame());
    if (options_.no_hold || closed_) return;
    // The final screen stays until a key or close, its cursor and blinking
    // characters still blinking: display frames go on at 70 a second, drawn
    // when the picture changes.
    // Keys typed before the end (still queued, or held down) do not end it.
    SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
    const std::uint64_t first_frame = machine.clock().frame();
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
      const auto elapsed_us = std::chrono::duration_cast<std::chrono::microseconds>(
                                  std::chrono::steady_clock::now() - start)
                                  .count();
      const std::uint64_t frame =
          first_frame + static_cast<std::uint64_t>(elapsed_us) * pc::Clock::frame_rate_hz / 1000000;
      present(machine, frame);
      // Sleep until the picture next changes by itself (a blink phase
      // moves), or, when nothing on it blinks, until an event comes.
      const std::optional<std::uint64_t> next = pc::next_change_frame(shown_.inputs(), frame);
      SDL_Event e;
      bool got;
      if (next) {
        const auto wake =
            start + std::chrono::microseconds(pc::Clock::frame_start_us(*next - first_frame));
        got = SDL_WaitEventTimeout(&e, std::max(1, ms_until(wake)));
      } else {
        got = SDL_WaitEvent(&e);
      }
      if (got) {
        if (e.type == SDL_QUIT) return;
        if (e.type == SDL_WINDOWEVENT) show_frame();
        if (e.type == SDL_RENDER_DEVICE_RESET) lose_texture();
        if (e.type == SDL_KEYDOWN) {
          const SDL_Keysym& k = e.key.keysym;
          if (e.key.repeat || is_modifier(k.scancode)) continue;
          if ((k.mod & KMOD_ALT) &&
              (k.scancode == SDL_SCANCODE_RETURN || k.scancode == SDL_SCANCODE_KP_ENTER)) {
            toggle_fullscreen();
            continue;
          }
          return;
        }
      }
    }
  }

 private:
  bool handle(pc::Machine& machine, const SDL_Event& e) {
    keys_.clear();
    switch (e.type) {
      case SDL_QUIT:
        closed_ = true;
        machine.keyboard().ctrl_break();
        machine.request_break();
        return true;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
            e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          show_frame();
        return false;
      case SDL_RENDER_DEVICE_RESET:
        lose_texture();
        return false;
      case SDL_KEYDOWN:
        translator_.key_down(e.key.keysym.scancode, e.key.keysym.mod, e.key.timestamp, keys_);
        break;
      case SDL_TEXTINPUT:
        translator_.text(e.text.text, e.text.timestamp, keys_);
        break;
      default:
        return false;
    }
    for (const Keystroke& k : keys_) {
      if (k.kind == Keystroke::Kind::toggle_fullscreen)
        toggle_fullscreen();
      else
        typeahead_.add(k);
    }
    const bool delivered = typeahead_.feed(machine).any();
    return delivered;
  }

  // The window's size and place are kept on the way to the whole screen and
  // put back on the way out: without a window manager nobody else does, and
  // SDL would go on drawing for the whole screen in a window of the old size.
  void toggle_fullscreen() {
    fullscreen_ = !fullscreen_;
    if (fullscreen_) {
      SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
      SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
      // With no window manager to grant the request, the window itself is
      // made as large as its display.
      managed_fullscreen_ = has_window_manager(window_);
      SDL_Rect screen{};
      if (managed_fullscreen_) {
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
      } else if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &screen) ==
                 0) {
        SDL_SetWindowPosition(window_, screen.x, screen.y);
        SDL_SetWindowSize(window_, screen.w, screen.h);
      }
    } else {
      if (managed_fullscreen_) SDL_SetWindowFullscreen(window_, 0);
      SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
      SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    }
    show_frame();
  }

  // An event without waiting: SDL's queue (events pushed from this process,
  // a signal's close), and what the display sent at most once a
  // look_interval: a program that tests for a key in a loop would otherwise
  // ask the X connection thousands of times a second.
  bool look(SDL_Event& e) {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_look_ >= look_interval) {
      SDL_PumpEvents();
      last_look_ = now;
    }
    return SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
  }

  static bool is_modifier(SDL_Scancode sc) {
    return (sc >= SDL_SCANCODE_LCTRL && sc <= SDL_SCANCODE_RGUI) || sc == SDL_SCANCODE_CAPSLOCK ||
           sc == SDL_SCANCODE_NUMLOCKCLEAR || sc == SDL_SCANCODE_SCROLLLOCK;
  }

  pc::RenderOptions render_options() const {
    pc::RenderOptions ro;
    ro.eight_dot_cells = options_.eight_dot;
    return ro;
  }

  // Where the picture goes in the renderer's output.
  SDL_Rect picture_place() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return window::picture_place(w, h);
  }

  // Draws the picture's scan lines `lines` into the texture, at the size
  // the window shows it (a texture of another size is made anew and drawn
  // whole), so that the window copies it without scaling.  False when no
  // row of the texture changed.
  bool draw_lines(pc::RowBand lines) {
    const SDL_Rect place = picture_place();
    if (!texture_ || texture_w_ != place.w || texture_h_ != place.h) {
      if (texture_) SDL_DestroyTexture(texture_);
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                   place.w, place.h);
      if (!texture_) return false;
      texture_w_ = place.w;
      texture_h_ = place.h;
      lines = {0, pc::index_height};
    }
    const pc::RowBand rows = pc::rows_showing(lines, texture_h_);
    if (rows.count == 0) return false;
    const SDL_Rect area{0, rows.first, texture_w_, rows.count};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, &area, &pixels, &pitch) != 0) return false;
    pc::render_scaled(shown_.inputs(), render_options(), texture_w_, texture_h_, rows,
                      static_cast<std::uint32_t*>(pixels),
                      static_cast<std::size_t>(pitch) / sizeof(std::uint32_t));
    SDL_UnlockTexture(texture_);
    return true;
  }

  // The graphics device was reset and took the texture with it: the next
  // frame is drawn whole.
  void lose_texture() {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    shown_.forget();
  }

  // Draws the texture (the last frame) into the window; at a new size of
  // the window, the picture first at that size.
  void show_frame() {
    if (surface_) {
      if (shown_.valid()) surface_->redraw(shown_.inputs(), render_options());
      return;
    }
    if (!texture_) return;
    const SDL_Rect dst = picture_place();
    if (dst.w != texture_w_ || dst.h != texture_h_) draw_lines({0, pc::index_height});
    if (!texture_) return;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    if (dst.w != w || dst.h != h) {  // black bars beside or above the picture
      SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
      SDL_RenderClear(renderer_);
    }
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    SDL_RenderPresent(renderer_);
  }

  HostOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::optional<SurfacePicture> surface_;  // in place of a renderer
  int texture_w_ = 0, texture_h_ = 0;      // the texture: the picture at the size shown
  ShownState shown_;
  KeyTranslator translator_;
  std::vector<Keystroke> keys_;
  KeyFeed typeahead_;
  std::unique_ptr<audio::SoundDevice> audio_;
  SignalWatch signals_;
  bool fullscreen_ = false;
  SDL_Rect windowed_{};              // the window's place and size before the whole screen
  bool managed_fullscreen_ = false;  // the whole screen through the window manager
  bool closed_ = false;
  std::chrono::steady_clock::time_point last_look_{};  // the display's events last taken in
};

}  // namespace

std::unique_ptr<pc::Host> make_window_host(const HostOptions& options, std::string* error) {
  auto host = std::make_unique<WindowHost>(options);
  if (!host->open(options.title.empty() ? "DOS" : options.title, error)) return nullptr;
  return host;
}

}  // namespace hosts
