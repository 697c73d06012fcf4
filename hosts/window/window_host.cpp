#include "hosts/window/window_host.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "hosts/audio/sound_device.h"
#include "hosts/key_feed.h"
#include "hosts/shown_state.h"
#include "hosts/window/changed_rows.h"
#include "hosts/window/gl_choice.h"
#include "hosts/window/key_translator.h"
#include "hosts/window/signal_watch.h"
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

class WindowHost final : public pc::Host {
 public:
  explicit WindowHost(const HostOptions& options)
      : options_(options), typeahead_(options.live_input) {}

  ~WindowHost() override {
    signals_.stop();
    if (audio_) audio_->stop();
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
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
    // SDL's software renderer draws straight into the window's own pixels
    // (the user's SDL_FRAMEBUFFER_ACCELERATION still wins).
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
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
      if (error) *error = std::string("cannot draw in the window: ") + SDL_GetError();
      return false;
    }
    SDL_StartTextInput();
    return true;
  }

  void present(const pc::Machine& machine, std::uint64_t frame) override {
    if (!shown_.update(machine.vga(), frame)) return;  // the picture would not change
    pc::RenderOptions ro;
    ro.eight_dot_cells = options_.eight_dot;
    pc::render(shown_.inputs(), next_, ro);
    if (upload()) show_frame();
  }

  void pump(pc::Machine& machine, std::optional<WallTime> sleep_until,
            bool wake_on_input) override {
    for (;;) {
      const int timeout_ms = sleep_until ? ms_until(*sleep_until) : 0;
      SDL_Event e;
      bool got = timeout_ms > 0 ? SDL_WaitEventTimeout(&e, timeout_ms) : SDL_PollEvent(&e);
      bool delivered = typeahead_.feed(machine).any();
      while (got) {
        delivered |= handle(machine, e);
        got = SDL_PollEvent(&e);
      }
      if (delivered && wake_on_input) return;
      if (machine.break_requested()) return;  // a close or a signal: the run ends now
      if (!sleep_until || std::chrono::steady_clock::now() >= *sleep_until) return;
    }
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

  static bool is_modifier(SDL_Scancode sc) {
    return (sc >= SDL_SCANCODE_LCTRL && sc <= SDL_SCANCODE_RGUI) || sc == SDL_SCANCODE_CAPSLOCK ||
           sc == SDL_SCANCODE_NUMLOCKCLEAR || sc == SDL_SCANCODE_SCROLLLOCK;
  }

  // Puts the rows of the new frame that differ from the texture's into it;
  // the new frame then becomes the texture's.  False when no pixel changed.
  bool upload() {
    std::optional<RowBand> band = changed_rows(frame_, next_);
    if (!texture_ || frame_.width != next_.width || frame_.height != next_.height) {
      if (texture_) SDL_DestroyTexture(texture_);
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                   next_.width, next_.height);
      band = RowBand{0, next_.height};
    }
    if (band) {
      const SDL_Rect rows{0, band->first, next_.width, band->count};
      SDL_UpdateTexture(texture_, &rows,
                        &next_.pixels[static_cast<std::size_t>(band->first) *
                                      static_cast<std::size_t>(next_.width)],
                        next_.width * static_cast<int>(sizeof(std::uint32_t)));
    }
    std::swap(frame_, next_);
    return band.has_value();
  }

  // The graphics device was reset and took the texture with it: the next
  // frame is drawn and uploaded whole.
  void lose_texture() {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    frame_ = pc::Frame{};
    shown_.forget();
  }

  // Draws the texture (the last frame) into the window.
  void show_frame() {
    if (!texture_) return;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    // The monitor's 4:3, as large as fits, centred.
    SDL_Rect dst;
    if (w * 3 >= h * 4) {
      dst.h = h;
      dst.w = h * 4 / 3;
    } else {
      dst.w = w;
      dst.h = w * 3 / 4;
    }
    dst.x = (w - dst.w) / 2;
    dst.y = (h - dst.h) / 2;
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
  pc::Frame frame_;  // what the texture holds
  pc::Frame next_;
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
};

}  // namespace

std::unique_ptr<pc::Host> make_window_host(const HostOptions& options, std::string* error) {
  auto host = std::make_unique<WindowHost>(options);
  if (!host->open(options.title.empty() ? "DOS" : options.title, error)) return nullptr;
  return host;
}

}  // namespace hosts
