// Key scripts: scripted keyboard input for headless and repeatable runs.
//
// Plain UTF-8 text (a byte-order mark at the start is skipped); items are
// separated by white space; '#' starts a comment to the end of the line.
//   "text"        each character typed in turn (UTF-8 mapped to CP437; \" and \\)
//   <Enter> <Esc> <Space> <Tab> <Backspace> <Up> <Down> <Left> <Right> <Home>
//   <End> <Del> <Alt-D> <KP-> <KP+> <Ctrl-Break>
//   <char:N>      the CP437 character N
//   <scan:N>      the raw scan code byte N
//   <wait:MS>     the next key arrives MS ms of program time after the previous
//                 key was taken (or after the start); waits in a row add up,
//                 and a wait at the end delays the end of the script
// Key names are matched without regard to case; numbers are decimal or 0x hex.
// Keys are queued one at a time: the next becomes available when the previous
// has been read and its wait has passed.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pc/scancodes.h"

namespace pc {

class Keyboard;

struct ScriptKey {
  // pause: no key, only a wait (a <wait:MS> at the end of a script).
  enum class Kind { typed, raw_scan, ctrl_break, pause } kind = Kind::typed;
  std::uint8_t scan = 0;
  std::uint8_t ascii = 0;
  bool extended = false;
  std::uint32_t wait_ms = 0;  // delay before this key becomes available
};

// A parse error with its place: "FILE:LINE:COLUMN: WHAT: 'TOKEN'" (line and
// column 1-based, the column counted in characters; the token as pc::quoted
// shows it, `token` as it was).
struct KeyScriptError : std::runtime_error {
  KeyScriptError(std::string file, int line, int column, std::string token, std::string what);
  std::string file;
  int line, column;
  std::string token;
};

// The keys a script may name (<Enter>, ...), as the parser gives them.
struct NamedKey {
  std::string_view name;
  ScriptKey key;
};
std::span<const NamedKey> named_keys();

// A key typed whole, as a script key.
ScriptKey typed(KeyPress key, std::uint32_t wait_ms = 0);

std::vector<ScriptKey> parse_key_script(std::string_view text,
                                        const std::string& file_name = "<keys>");

// Feeds a parsed script to a keyboard as program time passes.
class KeyScriptPlayer {
 public:
  explicit KeyScriptPlayer(std::vector<ScriptKey> keys) : keys_(std::move(keys)) {}

  // Puts the next key into the keyboard when it is due at `now_us` and the
  // keyboard's queue is empty.  Returns true when a key was put in.
  bool feed(Keyboard& keyboard, std::uint64_t now_us);
  // The program time at which the next key becomes due, if one is left and
  // the queue allows it.
  std::optional<std::uint64_t> next_due_us() const;
  // Called when the program takes a keystroke: the next key's wait starts now.
  void taken(std::uint64_t now_us);
  bool exhausted() const { return next_ >= keys_.size() && !pending_in_queue_; }
  bool used_up() const { return next_ >= keys_.size(); }

 private:
  std::vector<ScriptKey> keys_;
  std::size_t next_ = 0;
  std::uint64_t last_taken_us_ = 0;
  bool pending_in_queue_ = false;
};

}  // namespace pc
