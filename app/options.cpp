// The shared command line.
#include "app/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "app/door_setup.h"
#include "app/key_script_file.h"
#include "hosts/record/encoder.h"
#include "pc/input_file.h"
#include "platform/utf8.h"

namespace app {
namespace {

// The largest window: 16 times 640 x 480.
constexpr int max_scale = 16;

// Each byte passes as unsigned char because std::tolower is undefined for negative values, which a
// plain char may hold for non-ASCII text.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// False for an empty string, so "FILE@" does not pass as having a time; signs, spaces and decimal
// points fail too.
bool all_digits(const std::string& s) {
  return !s.empty() &&
         std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// An option that takes one of the words of `words`, stored as its value.
template <typename Dest, typename T, std::size_t N>
CLI::Option* add_word_option(CLI::App& cli, const std::string& name, Dest& value,
                             const std::array<hosts::Spelling<T>, N>& words,
                             const std::string& description) {
  std::vector<std::string> allowed;
  for (const hosts::Spelling<T>& s : words) allowed.emplace_back(s.word);
  // CLI11 runs the membership check before the callback, so value_of is asked only for a listed
  // word and its result can be dereferenced. The callback keeps references to the destination and
  // the word table, so both must outlive the parse.
  return cli
      .add_option_function<std::string>(
          name,
          [&value, &words](const std::string& word) { value = *hosts::value_of(words, word); },
          description)
      ->check(CLI::IsMember(allowed));
}

// At namespace scope because the callback made by add_word_option still refers to it when parsing
// starts.
inline constexpr std::array<hosts::Spelling<pc::ClockKind>, 2> clock_words{{
    {"real", pc::ClockKind::real},
    {"virtual", pc::ClockKind::virtual_time},
}};

}  // namespace

// CLI11 writes through references, so the options object must stay in place until parsing ends.
// Values that need no further work land in their final fields; the rest wait in o.given for
// finish_options. default_str changes only the help text, while the real defaults are the member
// initializers.
void add_shared_options(CLI::App& cli, RunOptions& o) {
  add_word_option(cli, "--video", o.host.video, hosts::video_words,
                  "Where the screen goes: auto (a window with a display, else the terminal on a "
                  "tty, else none), "
                  "window, terminal or none")
      ->default_str("auto");
  cli.add_option("--audio", o.given.audio,
                 "Where sound goes: auto (the host's device), none, or FILE.wav to record the mix")
      ->default_str("auto");
  // Left unset when not given, so that set_up_door can choose the real clock for a door and other
  // runs can take the host's default.
  add_word_option(cli, "--clock", o.clock, clock_words,
                  "real (the original pace) or virtual (as fast as it goes; the default headless)");
  cli.add_option("--record", o.video_recording,
                 "Record the run as a video with its sound: FILE.mkv (lossless), FILE.mp4 or "
                 "FILE.webm");
  cli.add_option("--keys", o.given.keys_file,
                 "Key script that drives the keyboard (live input is then off)");
  cli.add_option("--snapshot", o.given.snapshots,
                 "FILE[@MS]: the screen at the end, or at MS ms of program time (.png, .txt, "
                 ".bin); repeatable");

  const std::string door_group = "Door options";
  cli.add_option("--door", o.given.door,
                 "Run as a BBS door for the caller in this DOOR32.SYS or DOOR.SYS drop file")
      ->group(door_group);
  cli.add_option("--door-dir", o.given.door_dir,
                 "Door: the directory for the runs' folders and door.log (default: here)")
      ->group(door_group);
  cli.add_option("--door-idle", o.host.door.idle_minutes,
                 "Door: minutes without a key before the caller is ended (0: never)")
      ->check(CLI::Range(0, 1440))
      ->default_str("5")
      ->group(door_group);
  cli.add_option("--door-size", o.given.door_size,
                 "Door: the caller's screen COLSxROWS as the BBS passes it (over the drop file's "
                 "page length)")
      ->group(door_group);
  // The each hook notes that the option was typed, even as "auto", which the stored value alone
  // cannot show. set_up_door then leaves the choice alone when it falls back to standard input and
  // output.
  add_word_option(cli, "--door-telnet", o.host.door.telnet, hosts::door_telnet_words,
                  "Door: whether the connection is the caller's raw telnet line: auto (told by "
                  "the first bytes), on, or off (a bridge or the BBS's own pipe)")
      ->default_str("auto")
      ->group(door_group)
      ->each([&o](const std::string&) { o.given.door_telnet = true; });
  // The range starts at 0, which keeps the default of -1 free to mean that no socket was given.
  cli.add_option("--door-socket", o.given.door_socket,
                 "Run as a door on this connected socket with no drop file (3 under systemd's "
                 "Accept=yes, 0 under inetd)")
      ->check(CLI::Range(0, hosts::door::max_drop_fd))
      ->group(door_group);
  cli.add_option("--door-caller", o.given.door_caller,
                 "--door-socket: the caller's name (default Guest)")
      ->group(door_group);
  cli.add_option("--door-minutes", o.given.door_minutes,
                 "--door-socket: the caller's minutes (default 60)")
      ->check(CLI::Range(1, hosts::door::max_drop_minutes))
      ->group(door_group);

  const std::string host_group = "Host options";
  cli.add_option(
         "--scale", o.host.scale,
         "Window: N times 640 x 480, 1 to " + std::to_string(max_scale) + " (0: as large as fits)")
      ->check(CLI::Range(0, max_scale))
      ->group(host_group);
  cli.add_flag("--no-hold", o.host.no_hold,
               "Window: end at once instead of keeping the final screen")
      ->group(host_group);
  cli.add_flag("--eight-dot", o.host.eight_dot,
               "Window and snapshots: 8-dot text cells (640 x 400)")
      ->group(host_group);
  add_word_option(cli, "--colors", o.host.colors, hosts::colors_words,
                  "Terminal colours: auto, 24bit, 256, 16 or palette")
      ->group(host_group);
  add_word_option(cli, "--graphics", o.host.graphics, hosts::graphics_words,
                  "Terminal pictures (mode 13h): auto, sixel, kitty or cells")
      ->group(host_group);
  add_word_option(cli, "--charset", o.host.charset, hosts::charset_words,
                  "Terminal output: utf8 or cp437")
      ->group(host_group);
}

SnapshotRequest parse_snapshot(const std::string& spec) {
  SnapshotRequest r;
  r.spelled = spec;
  r.path = spec;
  // Letter case is ignored, so "A.PNG" passes. A bare ".png" fails, since std::filesystem sees a
  // leading dot as part of the name and finds no extension.
  auto known_type = [](const std::string& path) {
    const std::string ext = lower(platform::utf8_of(platform::path_of(path).extension()));
    return !path.empty() && (ext == ".png" || ext == ".txt" || ext == ".bin");
  };
  const std::size_t at = spec.rfind('@');
  // FILE@TIME, unless the whole is a file name of a known type ("a@b.png").
  if (at != std::string::npos && !known_type(spec)) {
    const std::string ms = spec.substr(at + 1);
    r.path = spec.substr(0, at);
    // The time is blamed only when the part before the "@" is a valid file; otherwise the type
    // check at the end reports the file.
    if (!all_digits(ms) && known_type(r.path))
      throw UsageError("--snapshot " + spec + ": the time \"" + ms +
                       "\" is not a whole number of milliseconds");
    if (all_digits(ms)) {
      // Twelve digits keep std::stoull from overflowing, and leave room for the later conversion
      // to microseconds: 999999999999 times 1000 is still far below the 64-bit limit.
      if (ms.size() > 12)
        throw UsageError("--snapshot " + spec + ": the time " + ms +
                         " is out of range (at most 12 digits)");
      r.at_ms = std::stoull(ms);
    }
  }
  if (!known_type(r.path))
    throw UsageError("--snapshot " + spec + ": the file must end in .png, .txt or .bin");
  return r;
}

// Works on the raw arguments, since after parsing an empty value could no longer be told from one
// taken from the next argument.
void refuse_empty_values(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Words after a bare "--" are positional, so they may end in "=".
    if (arg == "--") break;
    // The first "=" must also be the last character: "--keys=" is refused, but "--keys=a=" has the
    // value "a=" and passes.
    if (arg.size() > 3 && arg.rfind("--", 0) == 0 && arg.back() == '=' &&
        arg.find('=') == arg.size() - 1)
      throw UsageError(arg.substr(0, arg.size() - 1) + ": the value is empty");
  }
}

// The order matters. The audio choice is settled before the --record conflict check reads it and
// before set_up_door turns automatic into none. The door comes last because it makes the run's
// folder on disk, so an error in an earlier option leaves no folder behind.
void finish_options(RunOptions& o) {
  for (const std::string& s : o.given.snapshots) o.snapshots.push_back(parse_snapshot(s));

  const std::string& given_audio = o.given.audio;
  const std::string audio = lower(given_audio);  // "NONE" is none, not a file name
  if (audio == "auto") {
    o.audio = AudioChoice::automatic;
  } else if (audio == "none") {
    o.audio = AudioChoice::none;
  } else if (audio.size() > 4 && audio.compare(audio.size() - 4, 4, ".wav") == 0) {
    // The size test above demands a name before the extension, so ".wav" alone is refused.
    o.audio = AudioChoice::record;
    // Keeps the spelling as typed, because the lowercased copy could name a different file.
    o.recording = given_audio;
  } else {
    throw UsageError("--audio " + given_audio + ": use auto, none or a file ending in .wav");
  }

  if (!o.video_recording.empty()) {
    if (!hosts::record::format_of(platform::path_of(o.video_recording)))
      throw UsageError("--record " + o.video_recording +
                       ": the file must end in .mkv, .mp4 or .webm");
    if (o.audio == AudioChoice::record)
      throw UsageError("--record " + o.video_recording +
                       ": the sound goes into the video; --audio=FILE.wav cannot be given with it");
  }

  const std::string& file = o.given.keys_file;
  if (!file.empty()) {
    // Set even when the script holds no keys, so live input is off in that case too.
    o.keys = read_key_script(file);
    o.host.live_input = false;
  }
  set_up_door(o);
}

// The WAV test comes first because such a run has the choice record, which the next test would
// send nowhere. With --audio=none and --record, the second test answers nowhere, so the video gets
// no sound.
SoundDestination sound_destination(AudioChoice audio, bool wav_recording, bool video_recording) {
  if (wav_recording) return SoundDestination::wav_recording;
  if (audio != AudioChoice::automatic) return SoundDestination::nowhere;
  return video_recording ? SoundDestination::video_recording : SoundDestination::host_device;
}

}  // namespace app
