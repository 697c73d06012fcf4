// Turns the bytes a terminal sends into PC keystrokes.
//
// Understands the common forms: xterm and VT220 (CSI and SS3 cursor keys,
// CSI n ~ editing keys, the application keypad), rxvt (CSI 7~ / 8~ for
// Home/End), the Linux console (ESC O S / ESC O l for the keypad's minus and
// plus in application mode), the kitty keyboard protocol (CSI code;mods u,
// which tells the keypad's keys and a lone Esc apart), ESC + key for Alt,
// UTF-8 (or raw CP437 bytes) for characters.  A lone Esc is told from the
// start of a sequence by a short timeout.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/keystroke.h"

namespace hosts::ansi {

struct DecoderOptions {
  bool utf8 = true;            // false: bytes are CP437
  bool linux_console = false;  // ESC O S is the keypad's minus (else F4, ignored)
  std::uint32_t esc_timeout_ms = 50;
};

class KeyDecoder {
 public:
  explicit KeyDecoder(DecoderOptions options = {}) : options_(options) {}

  // Feeds bytes that arrived at `now_ms`; decoded keys are appended to `out`.
  void feed(std::string_view bytes, std::uint64_t now_ms, std::vector<Keystroke>& out);
  // Lets time pass with no input: an Esc (or a cut-off sequence) older than
  // the timeout is decided.
  void tick(std::uint64_t now_ms, std::vector<Keystroke>& out);
  // When tick() must be called next, if anything is pending.
  std::optional<std::uint64_t> deadline_ms() const;

 private:
  // Decodes from the front of pending_; returns false when more bytes are needed.
  bool step(std::vector<Keystroke>& out, bool flush);
  void csi(std::string_view params, char final_byte, std::vector<Keystroke>& out);
  void ss3(char c, std::vector<Keystroke>& out);
  void character(std::uint32_t cp, std::vector<Keystroke>& out, bool alt = false,
                 bool ctrl = false);

  DecoderOptions options_;
  std::string pending_;
  std::uint64_t pending_since_ms_ = 0;
};

}  // namespace hosts::ansi
