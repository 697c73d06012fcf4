// What a run asks of its host, as typed values, and the words the command
// line spells them with.  The command line is read once into these; the
// factory and the hosts take them as they stand.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "hosts/door/drop_file.h"

namespace hosts {

enum class VideoKind { automatic, window, terminal, none };
enum class TerminalColors { automatic, truecolor, c256, c16, palette };
enum class Charset { utf8, cp437 };
enum class TerminalGraphics { automatic, sixel, kitty, cells };
// Whether the door's connection is the caller's raw telnet line.
enum class DoorTelnet { automatic, on, off };

// A run as a BBS door: the caller's drop file as read, and where the run's
// files and the log line go.
struct DoorOptions {
  bool on = false;
  door::DropInfo drop;
  std::string run_dir;   // the run's own folder (made before the run)
  std::string log_path;  // DIR/door.log
  int idle_minutes = 5;  // 0: no idle limit
  // The caller's screen as the BBS passed it (0: not given).
  int columns = 0, rows = 0;
  DoorTelnet telnet = DoorTelnet::automatic;
  // A BBS caller's terminal: raw CP437 and the 16-colour ANSI of BBS
  // terminals (the terminal host's --charset is its own).
  Charset charset = Charset::cp437;
};

struct HostOptions {
  VideoKind video = VideoKind::automatic;
  std::string title;       // the program's name, for the window
  bool live_input = true;  // false when a key script drives the keyboard
  // Window host
  int scale = 0;           // 0: fit the desktop
  bool no_hold = false;    // end at once instead of keeping the final screen
  bool eight_dot = false;  // 8-dot text cells
  // Terminal host
  TerminalColors colors = TerminalColors::automatic;
  Charset charset = Charset::utf8;
  TerminalGraphics graphics = TerminalGraphics::automatic;  // how mode 13h is shown
  // Door host (chosen whenever door.on)
  DoorOptions door;
};

// One word of the command line and the value it stands for.
template <typename T>
struct Spelling {
  std::string_view word;
  T value;
};

inline constexpr std::array<Spelling<VideoKind>, 4> video_words{{
    {"auto", VideoKind::automatic},
    {"window", VideoKind::window},
    {"terminal", VideoKind::terminal},
    {"none", VideoKind::none},
}};
inline constexpr std::array<Spelling<TerminalColors>, 5> colors_words{{
    {"auto", TerminalColors::automatic},
    {"24bit", TerminalColors::truecolor},
    {"256", TerminalColors::c256},
    {"16", TerminalColors::c16},
    {"palette", TerminalColors::palette},
}};
inline constexpr std::array<Spelling<TerminalGraphics>, 4> graphics_words{{
    {"auto", TerminalGraphics::automatic},
    {"sixel", TerminalGraphics::sixel},
    {"kitty", TerminalGraphics::kitty},
    {"cells", TerminalGraphics::cells},
}};
inline constexpr std::array<Spelling<DoorTelnet>, 3> door_telnet_words{{
    {"auto", DoorTelnet::automatic},
    {"on", DoorTelnet::on},
    {"off", DoorTelnet::off},
}};
inline constexpr std::array<Spelling<Charset>, 2> charset_words{{
    {"utf8", Charset::utf8},
    {"cp437", Charset::cp437},
}};

// The value `word` stands for in `words`, or none.
template <typename T, std::size_t N>
constexpr std::optional<T> value_of(const std::array<Spelling<T>, N>& words,
                                    std::string_view word) {
  for (const Spelling<T>& s : words) {
    if (s.word == word) return s.value;
  }
  return std::nullopt;
}

// The word that spells `value` in `words` (the first, where several do).
template <typename T, std::size_t N>
constexpr std::string_view word_of(const std::array<Spelling<T>, N>& words, T value) {
  for (const Spelling<T>& s : words) {
    if (s.value == value) return s.word;
  }
  return {};
}

}  // namespace hosts
