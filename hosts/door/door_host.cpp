#include "hosts/door/door_host.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "hosts/ansi/key_decoder.h"
#include "hosts/ansi/screen_model.h"
#include "hosts/ansi/screen_writer.h"
#include "hosts/ansi/wait_steps.h"
#include "hosts/door/channel.h"
#include "hosts/door/console_line.h"
#include "hosts/door/door_session.h"
#include "hosts/door/pacing.h"
#include "hosts/door/telnet.h"
#include "hosts/door/view.h"
#include "hosts/key_feed.h"
#include "hosts/outside_size.h"
#include "hosts/shown_state.h"
#include "pc/machine.h"
#include "pc/text_attr.h"

namespace hosts {

namespace {

using namespace hosts::door;
using namespace hosts::ansi;

std::uint64_t steady_us() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

// A notice across the bottom of the caller's screen.
void overlay(Grid& grid, std::string_view text) {
  if (grid.height == 0 || grid.graphics) return;
  const int y = grid.height - 1;
  const int start = notice_column(grid.width, text.size());
  for (int i = 0; i < static_cast<int>(text.size()) && start + i < grid.width; ++i) {
    Cell& c = grid.at(start + i, y);
    c.cp437 = static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)]);
    c.glyph = c.cp437;
    c.fg_index = notice_attribute & 0x0F;
    c.bg_index = notice_attribute >> 4;
    c.fg = pc::text_colours[c.fg_index];
    c.bg = pc::text_colours[c.bg_index];
    c.blink = false;
  }
}

// On a line so slow that the pacing window had to leave room for an echo,
// a colour change that puts bold off is the reset alone back to light grey
// ("\x1b[0m", 4 bytes, where both colours would take 10): as BBS terminals
// reset, and short enough for an echo within the goal.
WriterOptions bbs_writer(Charset charset, const Pacer& pacer) {
  WriterOptions w;
  w.utf8 = charset == Charset::utf8;
  w.colors = ColorMode::c16;
  w.reset_to_light_grey = pacer.window_us() < Pacer::longest_window_us;
  return w;
}

DecoderOptions bbs_decoder(Charset charset) {
  DecoderOptions d;
  d.utf8 = charset == Charset::utf8;
  d.esc_timeout_ms = 100;  // a sequence split by the network
  return d;
}

class DoorHost final : public pc::Host {
 public:
  // How long frames wait for the answer to a key (a program looks at the
  // keyboard every few tens of milliseconds while it animates).
  static constexpr std::uint64_t answer_wait_us = 50'000;
  // The most the screen writer sends past a budget: one sequence, at most
  // a colour change with bold and blink.
  static constexpr std::size_t unit_bytes = 14;
  // Room for an answer to a key: a move, the colours and a few glyphs.
  static constexpr std::size_t answer_bytes = 24;
  // The keys that wait for the program, as a PC's type-ahead holds them:
  // beyond this a caller's keys are dropped (and counted in the log).  Once
  // it is half full nothing more is read from the line until the program
  // has taken keys: a paste waits on the line, and what is read is at most
  // a few times what is handed on.
  static constexpr std::size_t typeahead_keys = 256;
  // The most read from the line at a time.
  static constexpr std::size_t read_bytes = 512;
  // How long the end of a run waits for the final screen to go out: an
  // ending signal or a limit ends the run within a second, whatever the
  // line does.
  static constexpr int final_flush_ms = 500;
  // How long --door-telnet=auto waits for the caller's first bytes.
  static constexpr int telnet_detect_ms = 300;

  // On `link`, with time from `clock_us` (none: the steady clock).
  DoorHost(const HostOptions& options, std::unique_ptr<Link> link, DoorClock clock_us)
      : door_(options.door),
        session_(options.door),
        link_(std::move(link)),
        clock_us_(std::move(clock_us)),
        live_input_(options.live_input),
        input_(false),
        pacer_(options.door.drop.baud),
        writer_(bbs_writer(options.door.charset, pacer_)),
        decoder_(bbs_decoder(options.door.charset)),
        typeahead_(options.live_input, typeahead_keys) {}

  bool open(std::string* error) {
    if (!link_) {
      auto channel = std::make_unique<Channel>();
      if (!channel->open(door_.drop.socket_fd, error)) return false;
      link_ = std::move(channel);
    }
    start_us_ = now_us();
    telnet_ = telnet_line();
    input_ = CallerInput(telnet_);
    size_.columns = 80;
    size_.rows = door_.drop.page_rows > 0 ? door_.drop.page_rows : 25;
    if (auto pty = link_->pty_size()) size_ = clamped(*pty);
    if (door_.columns > 0 && door_.rows > 0) size_ = clamped(WindowSize{door_.columns, door_.rows});
    writer_.set_unwritten_cell(size_.columns, size_.rows);
    if (telnet_) send_raw(telnet_opening());
    send(writer_.clear_sequence() + "\x1b[?25l");
    writer_.cleared();
    return true;
  }

  void present(const pc::Machine& machine, std::uint64_t frame) override {
    frame_ = frame;
    // Input first: a frame does not go out ahead of the answer to a key
    // that has come in (it is handed on at the next pump).
    if (unread_.empty() && !link_->lost()) unread_ = link_->wait_input(0, read_room());
    draw(machine);
  }

  void pump(pc::Machine& machine, std::optional<WallTime> sleep_until,
            bool wake_on_input) override {
    for (;;) {
      if (ended(machine)) return;
      if (feed_typeahead(machine) && wake_on_input) return;
      // Keys first: a frame does not take the line from the answer to a key.
      read_keys(machine, 0);
      bool delivered = hand_on_keys(machine);
      // The answer to a key goes as soon as the program has made it, not
      // at the next frame.
      if (pending_ || answer_waiting()) draw(machine);
      if (!delivered) {
        read_keys(machine, timeout_ms(sleep_until));
        delivered = hand_on_keys(machine);
      }
      if (ended(machine)) return;
      if (delivered && wake_on_input) return;
      // On a simulated clock the machine moves time on: one pass, no sleep.
      if (!sleep_until || clock_us_ || std::chrono::steady_clock::now() >= *sleep_until) return;
    }
  }

  bool has_live_input() const override { return live_input_; }
  // The caller's terminal blinks by itself, and output held back goes from
  // the waits in pump().
  std::optional<std::uint64_t> next_present_frame(std::uint64_t) const override {
    return std::nullopt;
  }

  void finish(pc::Machine& machine, int exit_code) override {
    if (!link_->lost()) {
      // The final screen whole, whatever the pace, then the colours and
      // the cursor as a BBS expects them back.
      std::string out;
      if (machine.vga().mode() == pc::VideoMode::text80x25) {
        compose(machine.vga());
        writer_.draw(view_, 1, 1, out);
      }
      out += "\x1b[0m\x1b[?25h";
      send(out);
      link_->flush(final_flush_ms);
    }
    link_->close();
    session_.write_log(machine, exit_code, std::to_string(link_->bytes_sent()) + " bytes sent",
                       typeahead_.dropped());
  }

 private:
  // Whether the connection speaks telnet: as asked, else on a socket told
  // by the first bytes the caller sends (a client's negotiation: a raw
  // line; other bytes: a bridge) or their absence within a moment (a raw
  // line whose client negotiated with the BBS), with the choice in the
  // log; standard input and output do not.  Bytes read here go to the
  // first look at the keyboard.
  bool telnet_line() {
    if (door_.telnet != DoorTelnet::automatic) return door_.telnet == DoorTelnet::on;
    if (!link_->is_socket()) return false;
    unread_ = link_->wait_input(clock_us_ ? 0 : telnet_detect_ms, read_bytes);
    bool on = true;
    std::string why = "nothing received: taken as the caller's telnet line";
    if (!unread_.empty()) {
      on = starts_negotiation(unread_);
      why = on ? "the caller's client negotiated" : "input without telnet commands";
    }
    session_.note(std::string("telnet ") + (on ? "on" : "off") + " (" + why + ")");
    return on;
  }

  // Every byte for the caller goes out here (255 doubled on a telnet line).
  void send(const std::string& bytes) { send_raw(telnet_ ? telnet_escape(bytes) : bytes); }
  // Never waits: a line that takes nothing loses frames (the next one that
  // goes redraws what they changed), never the door's ability to end.
  void send_raw(const std::string& bytes) {
    if (bytes.empty() || link_->lost()) return;
    link_->write(bytes);
    pacer_.sent(bytes.size(), now_us());
    if (link_->take_dropped()) {
      writer_.invalidate();
      shown_.forget();
      pending_ = true;
    }
  }

  std::uint64_t now_us() const { return clock_us_ ? clock_us_() : steady_us(); }

  static WindowSize clamped(WindowSize size) {
    clamp_outside_size(size.columns, size.rows);
    return size;
  }

  // How much may be read from the line now: nothing while the type-ahead
  // is half full or more.
  std::size_t read_room() const {
    return typeahead_.waiting() < typeahead_keys / 2 ? read_bytes : 0;
  }
  std::uint64_t now_ms() const { return (now_us() - start_us_) / 1000; }

  // The wait for input: to the program's deadline, the decoder's, the
  // pacer's next room for output and the next change of the caller's time.
  int timeout_ms(std::optional<WallTime> sleep_until) const {
    if (clock_us_) return 0;
    std::optional<std::int64_t> sleep_left;
    if (sleep_until)
      sleep_left = std::chrono::ceil<std::chrono::milliseconds>(*sleep_until -
                                                                std::chrono::steady_clock::now())
                       .count();
    std::optional<std::int64_t> key_left;
    if (auto deadline = decoder_.deadline_ms()) {
      const std::uint64_t now = now_us() / 1000;
      key_left = *deadline > now ? static_cast<std::int64_t>(*deadline - now) : 0;
    }
    int t = input_timeout_ms(sleep_left, false, key_left);
    auto at_most = [&](std::int64_t ms) {
      const int m = static_cast<int>(std::clamp<std::int64_t>(ms, 0, 60'000));
      t = t < 0 ? m : std::min(t, m);
    };
    if (pending_ && held_until_us_ > now_us()) {
      at_most(static_cast<std::int64_t>((held_until_us_ - now_us() + 999) / 1000));
    } else if (pending_) {
      const std::uint64_t now = now_us();
      at_most(retry_at_us_ > now ? static_cast<std::int64_t>((retry_at_us_ - now + 999) / 1000)
                                 : 1);
    }
    if (const std::uint64_t next = session_.next_change_ms(now_ms()))
      at_most(static_cast<std::int64_t>(next));
    return t;
  }

  void read_keys(pc::Machine& machine, int timeout_ms) {
    std::string bytes = std::move(unread_);
    unread_.clear();
    bytes += link_->wait_input(bytes.empty() ? timeout_ms : 0, read_room());
    std::string data, replies;
    input_.feed(bytes, data, replies);
    send_raw(replies);
    std::optional<WindowSize> size = input_.take_size();
    if (link_->take_resize()) size = link_->pty_size();
    if (size && size->columns > 0 && size->rows > 0 && !(clamped(*size) == size_))
      resize(machine, clamped(*size));
    keys_.clear();
    const std::uint64_t wall_ms = now_us() / 1000;
    if (!data.empty()) decoder_.feed(data, wall_ms, keys_);
    decoder_.tick(wall_ms, keys_);
    if (!keys_.empty()) session_.key_came(now_ms());
  }

  void resize(pc::Machine& machine, WindowSize size) {
    size_ = size;
    writer_.set_unwritten_cell(size_.columns, size_.rows);
    send(writer_.clear_sequence());
    writer_.cleared();
    shown_.forget();
    draw(machine);
  }

  // Whether the run is ending: the connection lost, a signal, or the
  // caller's time up.  The first reason is the one kept.
  bool ended(pc::Machine& machine) {
    if (!session_.ending()) {
      const bool lost = link_->lost();
      session_.look(now_ms(), lost, !lost && link_->take_quit());
      if (session_.take_notice_changed()) pending_ = true;  // the warning line comes or goes
    }
    if (!session_.ending()) return false;
    machine.request_break();
    return true;
  }

  void compose(const pc::Vga& vga) {
    build_text_grid(vga, page_);
    build_view(page_, size_.columns, size_.rows, view_);
    if (const std::string_view notice = session_.notice(); !notice.empty()) overlay(view_, notice);
  }

  void draw(const pc::Machine& machine) {
    const pc::Vga& vga = machine.vga();
    if (link_->lost()) return;
    if (shown_.update(vga, frame_)) pending_ = true;
    if (!pending_) return;
    // A key just handed on waits for the program's next look at the
    // keyboard: the line is kept free for what the program makes of it.
    held_until_us_ = 0;
    if (!unread_.empty()) return;
    if (machine.keyboard().available() && now_us() < key_handed_us_ + answer_wait_us) {
      held_until_us_ = key_handed_us_ + answer_wait_us;
      return;
    }
    // The link still carries earlier frames: this one is skipped, and what
    // it changed goes with a later one.
    std::size_t budget = pacer_.budget(now_us(), unit_bytes);
    // What the program made of a key goes at once, whole: behind what the
    // line carries already, before any later frame (while the line is
    // within its window: a paste of many keys does not pile up output).
    const bool answer = answer_waiting() && pacer_.idle_at_us() < now_us() + pacer_.window_us();
    if (answer) budget = std::max(budget, answer_bytes);
    if (!answer && now_us() < retry_at_us_) return;
    if (budget == 0 || !link_->writable()) {
      retry_at_us_ = pacer_.room_at_us(unit_bytes);
      return;
    }
    // An answer starts at the cursor's row and then the top; other frames
    // go on round the page from where the last one stopped.
    const DrawOrder order = answer ? DrawOrder::cursor_row_first : DrawOrder::resume;
    std::string out;
    const bool text = vga.mode() == pc::VideoMode::text80x25;
    if (text == last_graphics_) {
      last_graphics_ = !text;
      out += writer_.clear_sequence();
      writer_.cleared();
    }
    bool complete;
    if (text) {
      compose(vga);
      complete = writer_.draw(view_, 1, 1, out, budget, order);
    } else {
      build_graphics_grid(vga, size_.columns, size_.rows, view_);
      complete = writer_.draw(view_, 1 + (size_.columns - view_.width) / 2,
                              1 + (size_.rows - view_.height) / 2, out, budget, order);
    }
    pending_ = !complete;
    answer_due_ = false;
    const bool sent_cells = out.size() > 0;
    send(out);
    // What is left waits for room on the line: for one more unit, or for
    // the line to go idle when nothing at all fitted.
    if (pending_) retry_at_us_ = sent_cells ? pacer_.room_at_us(unit_bytes) : pacer_.idle_at_us();
  }

  // Whether a key was handed on a moment ago and what the program makes
  // of it has not gone out yet.
  bool answer_waiting() const { return answer_due_ && now_us() < key_handed_us_ + answer_wait_us; }

  // Hands the decoded keys on through the type-ahead (hosts/key_feed.h).
  bool hand_on_keys(pc::Machine& machine) {
    for (const Keystroke& k : keys_) typeahead_.add(k);
    return feed_typeahead(machine);
  }

  bool feed_typeahead(pc::Machine& machine) {
    const KeyFeed::Fed fed = typeahead_.feed(machine);
    if (fed.typed) {
      key_handed_us_ = now_us();
      answer_due_ = true;
    }
    return fed.any();
  }

  DoorOptions door_;
  DoorSession session_;
  std::unique_ptr<Link> link_;
  DoorClock clock_us_;
  bool live_input_;
  bool telnet_ = false;
  CallerInput input_;
  Pacer pacer_;
  ScreenWriter writer_;
  KeyDecoder decoder_;
  ShownState shown_;
  Grid page_, view_;
  WindowSize size_;
  std::uint64_t frame_ = 0;
  std::uint64_t start_us_ = 0;
  bool pending_ = false;  // changes not yet sent
  bool last_graphics_ = false;
  std::uint64_t key_handed_us_ = 0;
  std::uint64_t held_until_us_ = 0;  // frames wait for the answer to a key
  bool answer_due_ = false;          // the next frame may carry it
  std::uint64_t retry_at_us_ = 0;    // when the line has room for what is left
  std::string unread_;               // input read while presenting, decoded at the next pump
  std::vector<Keystroke> keys_;
  KeyFeed typeahead_;
};

}  // namespace

std::unique_ptr<pc::Host> make_door_host(const HostOptions& options, std::string* error) {
  // A caller at the console the door was started in, where that console is
  // no byte line: the console's own host under the door's rules.
  if (options.door.drop.socket_fd < 0 && door::caller_on_console())
    return door::make_console_line_host(options, error);
  return make_door_host(options, nullptr, nullptr, error);
}

std::unique_ptr<pc::Host> make_door_host(const HostOptions& options,
                                         std::unique_ptr<door::Link> link, DoorClock clock_us,
                                         std::string* error) {
  auto host = std::make_unique<DoorHost>(options, std::move(link), std::move(clock_us));
  if (!host->open(error)) return nullptr;
  return host;
}

}  // namespace hosts
